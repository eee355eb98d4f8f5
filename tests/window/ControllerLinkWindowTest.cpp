/*
 * Puts the app's main component in a real X window on a private display, wired through a test
 * platform to a virtual controller, a virtual bootloader and virtual MIDI ports whose outputs a
 * pacing wrapper slows to a fixed byte rate. SetUp builds this world and waits until the firmware
 * version is shown; TearDown takes it down in order. The session's own polling is stopped, so the
 * tests decide when the ports are looked at, through pollUntil or direct poll calls, and drive the
 * UI with xdotool clicks and drags. Each test loops over cases on one fixture, so every case
 * resets faults and the recorded dialogs and leaves the controller connected for the next.
 */
#include "app/MainComponent.h"
#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualFirmwareImage.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PacedPortSystem.h"
#include "tests/support/TestPlatform.h"
#include "tests/window/OwnDisplay.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
    // The main component in a real window on a private display, against the
    // virtual controller and bootloader, with the controller's outputs paced as
    // the real system paces them. Operations start from real clicks; the poll
    // is driven by the test, so each look at the ports happens when it says.
    struct ControllerLinkWindow : public ::testing::Test
    {
        // At 200000 bytes a second, the preset's 300000-character pad takes at least about 1.5 s
        // to send, long enough to act while an upload is between 10% and 60%.
        static constexpr int bytesPerSecond = 200000;
        static constexpr int presetBytes = 300000;
        // Slots 0 to 23 of bank 1, named R0 to R23, go into the restore backup besides the
        // existing "Verse" record.
        static constexpr int restoredSnapshots = 24;

        // When this is empty, SetUp and TearDown do nothing.
        juce::String display = OwnDisplay::given();
        VirtualController controller;
        VirtualMidiPortSystem virtualPorts;
        // The platform sees only this paced wrapper, so the open count read from it covers every
        // port the app opens.
        PacedPortSystem ports { virtualPorts, bytesPerSecond };
        VirtualBootloader bootloader;
        TestPlatform platform { ports, bootloader };
        std::unique_ptr<juce::DocumentWindow> window;
        // Owned by the window through setContentOwned; it stays valid only until window.reset in
        // TearDown.
        MainComponent* main = nullptr;
        juce::TemporaryFile folderName;
        // Set from folderName in SetUp and created as a directory there; every file the tests
        // write goes in it, and TearDown deletes it.
        juce::File folder;
        juce::String presetText;

        void SetUp() override
        {
            if (display.isEmpty())
                return;

            // As JUCE does in an application: an X error about a property a
            // window manager would define is not fatal.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

            folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory().wasOk());
            // Starts from a single known snapshot, "Verse" in bank 0 slot 4, which the restore
            // keeps and the drag case moves.
            controller.getState().clearSnapshots();
            controller.getState().setSnapshot (0, 4, { "Verse", "529DEC" });
            virtualPorts.plugIn (controller);
            bootloader.attach (controller, virtualPorts);
            // Delays on entering and leaving the bootloader and on each write keep a firmware
            // update running long enough to be interrupted partway.
            bootloader.setEntryDelay (200);
            bootloader.setReturnDelay (200);
            BootloaderFaultPlan slowWrites;
            slowWrites.writeDelayMs = 3;
            bootloader.setFaults (slowWrites);

            window = std::make_unique<juce::DocumentWindow> ("Quorvelium", juce::Colours::black, juce::DocumentWindow::allButtons);
            window->setUsingNativeTitleBar (true);
            main = new MainComponent (platform);
            // With polling stopped, the ports are looked at only when a test calls poll, so each
            // device change is seen exactly when the test chooses.
            main->getSession().stopPolling();
            window->setContentOwned (main, true);
            window->setTopLeftPosition (20, 20);
            window->setVisible (true);

            // The version text appears only after the app has found and talked to the controller,
            // so every test starts connected.
            ASSERT_TRUE (pollUntil ([&] { return main->getFirmwareInfo().getVersionText() == "Firmware 1.4.2"; }, 15000));
            // Valid preset JSON whose "pad" field carries presetBytes characters, making the
            // upload long; the check after upload compares the whole text.
            presetText = R"({"name":"Big","controls":[],"pad":")" + juce::String::repeatedString ("q", presetBytes) + "\"}";
        }

        void TearDown() override
        {
            if (display.isEmpty())
                return;

            // The window goes first, deleting the main component and its session, before the
            // bootloader and ports it uses are taken away; the short pump lets messages already
            // posted run.
            window.reset();
            bootloader.detach();
            virtualPorts.unplug();
            MessagePump::runFor (20);
            folder.deleteRecursively();
        }

        // One look at the ports, then the message loop until the condition holds.
        bool pollUntil (const std::function<bool()>& condition, int timeoutMs)
        {
            // Each pass polls once and then pumps messages for up to 100 ms, so the ports are
            // looked at about ten times a second; after the deadline the condition gets one last
            // check.
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            while (juce::Time::getMillisecondCounter() < end)
            {
                main->getSession().poll();
                if (MessagePump::runUntil (condition, 100))
                    return true;
            }
            return condition();
        }

        void clickOn (juce::Component& component)
        {
            ASSERT_TRUE (component.isShowing()) << component.getName();
            const auto centre = component.getScreenBounds().getCentre();
            // The centre is in screen coordinates, as xdotool needs; --sync waits until the
            // pointer has arrived before clicking.
            const auto command = "xdotool mousemove --sync " + juce::String (centre.x) + " " + juce::String (centre.y) + " click 1";
            ASSERT_EQ (WindowTestSupport::runOnDisplay (display, command).first, 0);
        }

        void dragOnScreen (juce::Point<int> from, juce::Point<int> to)
        {
            juce::String command = "xdotool mousemove --sync " + juce::String (from.x) + " " + juce::String (from.y) + " mousedown 1";
            for (int step = 1; step <= 10; ++step)
            {
                // Ten evenly spaced moves end exactly on the target: from (100, 100) to (200,
                // 150), step 5 gives (100, 100) + (500, 250) / 10 = (150, 125).
                const auto at = from + (to - from) * step / 10;
                command << " sleep 0.02 mousemove --sync " << at.x << " " << at.y;
            }
            // The 20 ms pauses between moves and before release let the component see the motion
            // as a drag.
            command << " sleep 0.05 mouseup 1";
            ASSERT_EQ (WindowTestSupport::runOnDisplay (display, command).first, 0);
        }

        void showTab (int index)
        {
            auto* tab = main->getTabs().getTabbedButtonBar().getTabButton (index);
            ASSERT_NE (tab, nullptr);
            clickOn (*tab);
            // The click travels through the X server, so the tab change is waited for rather than
            // assumed.
            ASSERT_TRUE (MessagePump::runUntil ([&] { return main->getTabs().getCurrentTabIndex() == index; }, 5000));
        }

        juce::File writeFile (const juce::String& name, const juce::String& text)
        {
            const auto file = folder.getChildFile (name);
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        juce::File writeImage (int records)
        {
            // With 300 records, as the firmware case uses, "more than 30 records taken" means the
            // update is well under way.
            const auto bytes = VirtualFirmwareImage::build ("1.5.0", (std::uint32_t) records);
            const auto file = folder.getChildFile ("new.img");
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            return file;
        }

        // Nothing is left waiting: no request for an answer, no operation, no progress window.
        void expectNothingWaits()
        {
            auto& session = main->getSession();
            EXPECT_EQ (session.getMidi().getAnswers().countWaiting(), 0);
            EXPECT_FALSE (main->getPresetTransfers().isUploading());
            EXPECT_FALSE (main->getSession().getSnapshotLibrarian().isRestoring());
            EXPECT_FALSE (main->getSession().getSnapshotLibrarian().isWaitingForChange());
            EXPECT_FALSE (session.getFirmwareUpdate().isTaskRunning());
            EXPECT_FALSE (session.getFirmwareUpdate().isUpdatePending());
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        }

        // The showing button with this text, anywhere in the main component.
        static juce::Button* findButton (juce::Component& parent, const juce::String& text)
        {
            for (auto* child : parent.getChildren())
            {
                // Only showing buttons match, so a button with the same text on a hidden tab page
                // is passed over; the search is depth-first and returns the first match.
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text && button->isShowing())
                    return button;
                if (auto* found = findButton (*child, text))
                    return found;
            }
            return nullptr;
        }

        void startUpload()
        {
            showTab (MainComponent::presetTab);
            platform.dialogs.filesToOpen.push_back (writeFile ("big.qpr", presetText));
            auto* load = findButton (*main, "Load preset");
            ASSERT_NE (load, nullptr);
            clickOn (*load);
        }

        double uploadProgress() const
        {
            auto* loader = main->getPresetTransfers().getLoader();
            // Gives -1 when no loader exists, so a progress check such as "more than 0.1" is false
            // while nothing uploads.
            return loader != nullptr ? loader->getProgress() : -1.0;
        }

        void startRestore (int answerDelayMs)
        {
            showTab (MainComponent::snapshotsTab);
            // The restore is only started once the snapshot list has been read from the
            // controller.
            ASSERT_TRUE (pollUntil ([&] { return main->getSession().getSnapshotLibrarian().hasReadList(); }, 5000));
            // The snapshot already there stays.
            juce::StringArray records { R"({"slot":4,"bankNumber":0,"name":"Verse","color":"529DEC"})" };
            for (int slot = 0; slot < restoredSnapshots; ++slot)
                records.add ("{\"slot\":" + juce::String (slot) + ",\"bankNumber\":1,\"name\":\"R" + juce::String (slot)
                             + "\",\"color\":\"529DEC\"}");
            platform.dialogs.filesToOpen.push_back (writeFile ("backup.qsn", "[" + records.joinIntoString (",") + "]"));
            // The queued file and the yes answer are put on the platform's dialogs before the
            // click that asks for them.
            platform.dialogs.confirmations.push_back (true);
            ControllerFaultPlan slow;
            slow.answerDelayMs = answerDelayMs;
            // Slowing each controller answer stretches the 24-record restore so the test can act
            // partway through it.
            controller.setFaults (slow);
            clickOn (main->getSnapshotView().getRestoreButton());
        }

        bool restoredUpTo (int slot) const
        {
            const auto stored = controller.getState().getSnapshot (1, slot);
            // Bank 1 is checked, so the "Verse" record in bank 0 never counts; a slot only counts
            // once it holds the name the backup gave it.
            return stored.has_value() && stored->name == "R" + juce::String (slot);
        }
    };

    // Another device's port appears and goes again while the app is idle or in
    // the middle of an operation: the link is left alone (no port is opened
    // again), the operation completes, the controller gets all of it, and
    // nothing is left waiting afterwards.
    TEST_F (ControllerLinkWindow, AnotherDeviceComingAndGoingInterruptsNothing)
    {
        if (OwnDisplay::runCurrentTestInChild())
            return;

        // Start begins the operation, underWay is polled until the moment to bring in the other
        // device, done is polled until the operation ends, and check inspects the controller.
        struct Case
        {
            const char* name;
            std::function<void()> start;
            std::function<bool()> underWay;   // the other device comes then
            std::function<bool()> done;
            std::function<void()> check;      // what the controller got
            bool controllerRestarts;          // its own ports go and come back
        };

        // The idle case is ready and done at once and checks nothing on the controller, so only
        // the port opens and the absence of messages are tested.
        const Case cases[] = {
            { "idle", [] {}, [] { return true; }, [] { return true; }, [] {}, false },
            { "upload mid-send",
              [&] { startUpload(); },
              [&] { return uploadProgress() > 0.1 && uploadProgress() < 0.6; },
              [&] { return ! main->getPresetTransfers().isUploading(); },
              [&]
              {
                  const auto held = controller.getState().getPresetDocument();
                  EXPECT_TRUE (held == presetText) << "the controller holds a preset of " << held.length() << " characters";
              },
              false },
            { "restore mid-way",
              [&] { startRestore (40); },
              [&] { return restoredUpTo (3); },
              [&] { return ! main->getSession().getSnapshotLibrarian().isRestoring(); },
              [&]
              {
                  for (int slot = 0; slot < restoredSnapshots; ++slot)
                      EXPECT_TRUE (restoredUpTo (slot)) << slot;
              },
              false },
            { "snapshot change waiting for its answer",
              [&]
              {
                  ControllerFaultPlan slow;
                  slow.answerDelayMs = 600;
                  controller.setFaults (slow);
                  showTab (MainComponent::snapshotsTab);
                  auto* tile = main->getSnapshotView().findTile (4);
                  ASSERT_NE (tile, nullptr);
                  // With 600 ms answers, dragging the tile from slot 4 onto cell 30 leaves the
                  // change waiting for the controller's answer when the other device comes.
                  dragOnScreen (tile->getScreenBounds().getCentre(), main->getSnapshotView().getCell (30).getScreenBounds().getCentre());
              },
              [&] { return main->getSession().getSnapshotLibrarian().isWaitingForChange(); },
              [&] { return ! main->getSession().getSnapshotLibrarian().isWaitingForChange(); },
              [&]
              {
                  // The move is complete: slot 4 is empty, slot 30 holds "Verse", and no failure
                  // notice is shown.
                  EXPECT_FALSE (controller.getState().getSnapshot (0, 4).has_value());
                  ASSERT_TRUE (controller.getState().getSnapshot (0, 30).has_value());
                  EXPECT_EQ (controller.getState().getSnapshot (0, 30)->name, "Verse");
                  EXPECT_NE (main->getSnapshotView().getNoticeText(), SnapshotView::failedChangeNotice);
              },
              false },
            { "firmware update",
              [&]
              {
                  platform.dialogs.filesToOpen.push_back (writeImage (300));
                  clickOn (main->getFirmwareInfo().updateButton);
              },
              [&] { return main->getSession().getFirmwareUpdate().isTaskRunning() && bootloader.getNumRecordsTaken() > 30; },
              [&] { return main->getFirmwareInfo().getVersionText() == "Firmware 1.5.0"; },
              [&]
              {
                  EXPECT_EQ (bootloader.getInstalledVersion(), "1.5.0");
                  EXPECT_EQ (controller.getState().getVersionText(), "1.5.0");
              },
              true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Cases share the fixture, so faults and recorded dialog questions from the previous
            // case are cleared first.
            controller.setFaults ({});
            platform.dialogs.asked.clear();
            const auto opensBefore = ports.countOpensSoFar();

            c.start();
            ASSERT_TRUE (pollUntil (c.underWay, 20000));

            // The device appears and goes with a poll after each change, so the session sees both
            // while the operation is still under way.
            virtualPorts.addUnrelatedDevice ("Drum Pad", "Drum Pad");
            main->getSession().poll();
            MessagePump::runFor (50);
            ASSERT_TRUE (virtualPorts.removeUnrelatedDevice ("Drum Pad", "Drum Pad"));
            main->getSession().poll();

            EXPECT_TRUE (pollUntil (c.done, 30000));
            // Connected with no answer outstanding shows the link survived; the controller going
            // idle makes its state stable before the check.
            EXPECT_TRUE (pollUntil ([&] { return main->getMonitor().getStatusText() == "Connected"
                                                 && main->getSession().getMidi().getAnswers().countWaiting() == 0; }, 10000));
            ASSERT_TRUE (controller.waitUntilIdle (5000));
            c.check();
            expectNothingWaits();

            if (c.controllerRestarts)
            {
                EXPECT_TRUE (MessagePump::runUntil ([&] { return platform.dialogs.messages().size() == 1; }, 10000));
                EXPECT_TRUE (platform.dialogs.messages()[0].contains ("1.5.0")) << platform.dialogs.messages()[0];
            }
            else
            {
                EXPECT_EQ (ports.countOpensSoFar(), opensBefore) << "no port was opened again";
                EXPECT_TRUE (platform.dialogs.messages().isEmpty()) << platform.dialogs.messages().joinIntoString ("\n");
            }
        }
    }

    // The controller really going in the middle of an upload or a restore ends
    // it at the app's next look, with a message, and no window left waiting:
    // also when another device's ports appear in the same look, as many as the
    // controller's that went.
    TEST_F (ControllerLinkWindow, TheControllerGoingEndsAnOperationAtOnceWithAMessage)
    {
        if (OwnDisplay::runCurrentTestInChild())
            return;

        // The message is checked by its start only, so any detail after the prefix may vary.
        struct Case { const char* name; bool upload; bool othersAppear; const char* message; };
        const Case cases[] = {
            { "upload", true, false, "The controller was disconnected; the preset was not loaded." },
            { "upload, others in its place", true, true, "The controller was disconnected; the preset was not loaded." },
            { "restore", false, false, "The restore stopped. " },
            { "restore, others in its place", false, true, "The restore stopped. " },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            platform.dialogs.asked.clear();

            if (c.upload)
            {
                startUpload();
                ASSERT_TRUE (pollUntil ([&] { return uploadProgress() > 0.1 && uploadProgress() < 0.6; }, 20000));
            }
            else
            {
                startRestore (100);
                ASSERT_TRUE (pollUntil ([&] { return restoredUpTo (2); }, 20000));
            }

            virtualPorts.unplug();
            if (c.othersAppear)
                for (const auto* name : { "Synth A", "Synth B", "Synth C" })
                    virtualPorts.addUnrelatedDevice (name, name);

            // A single look at the ports must be enough: no further poll is made while the message
            // is awaited.
            main->getSession().poll();
            EXPECT_TRUE (MessagePump::runUntil ([&] { return ! platform.dialogs.messages().isEmpty(); }, 1000)) << "told at once";
            ASSERT_EQ (platform.dialogs.messages().size(), 1);
            EXPECT_TRUE (platform.dialogs.messages()[0].startsWith (c.message)) << platform.dialogs.messages()[0];
            EXPECT_EQ (main->getMonitor().getStatusText(), "Disconnected");
            expectNothingWaits();

            // Back for the next case.
            if (c.othersAppear)
                for (const auto* name : { "Synth A", "Synth B", "Synth C" })
                    virtualPorts.removeUnrelatedDevice (name, name);
            // Faults are cleared before plugging back in, so the next case starts with prompt
            // answers and sets its own delay.
            controller.setFaults ({});
            virtualPorts.plugIn (controller);
            ASSERT_TRUE (pollUntil ([&] { return main->getMonitor().getStatusText() == "Connected"; }, 10000));
        }
    }
}
