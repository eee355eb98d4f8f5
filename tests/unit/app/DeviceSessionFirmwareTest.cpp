/*
 * Tests the firmware side of DeviceSession. It uses a virtual controller on virtual MIDI ports, a
 * virtual bootloader attached to them, and TestPlatform's scripted dialogs in place of the user.
 * Tests queue the files to open and the answers to questions, then read back what was asked and
 * which messages were shown. SetUp starts the session with polling stopped, so each test runs
 * poll() itself, and connect() waits until the device info has arrived. The cases check that an
 * image is judged before anything is sent, that the update-mode request goes once, and that a
 * bootloader found alone is used only after a confirmation. They also cover a bootloader beside a
 * connected controller, the return from the bootloader, a whole update, and quitting while one is
 * pending.
 */
#include "app/DeviceSession.h"
#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualFirmwareImage.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "firmware/BootloaderReport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    // The session's side of a firmware update, up to the start of the task (the
    // task's window and the panels that show update mode are tested under a display).
    struct SessionFirmware : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        VirtualBootloader bootloader;
        // Members are built in declaration order, so the ports and the bootloader exist before
        // platform is given references to them.
        TestPlatform platform { ports, bootloader };
        std::unique_ptr<DeviceSession> session;
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override
        {
            // The temporary path becomes a directory for the image files, and TearDown removes it.
            folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ports.plugIn (controller);
            bootloader.attach (controller, ports);
            bootloader.setEntryDelay (20);
            bootloader.setReturnDelay (20);
            session = std::make_unique<DeviceSession> (platform);
            session->stopPolling();
            MessagePump::runFor (20);
        }

        void TearDown() override
        {
            // Teardown runs in the reverse order of SetUp: the session goes before the bootloader
            // is detached and the ports are unplugged. The short pump then lets queued messages
            // run.
            session.reset();
            bootloader.detach();
            ports.unplug();
            MessagePump::runFor (10);
            folder.deleteRecursively();
        }

        void connect()
        {
            // Polling is off, so this single poll finds the controller. The waits let the
            // controller finish answering and the session report infoReceived.
            session->poll();
            ASSERT_TRUE (controller.waitUntilIdle (5000));
            ASSERT_TRUE (MessagePump::runUntil ([&] { return session->getDeviceStatus().infoReceived; }, 5000));
        }

        juce::File imageFile (const juce::String& name, size_t size)
        {
            // Whole records are built, one more than size / 1088 gives, then cut to size. For 1087
            // bytes that is 1 record cut to 1087. For 3 * 1088 = 3264 it is 4 records cut to 3264,
            // exactly 3 records. For 0 it is 1 record cut to nothing.
            auto bytes = VirtualFirmwareImage::build ("1.5.0", (std::uint32_t) (size / 1088 + 1));
            bytes.resize (size);
            const auto file = folder.getChildFile (name);
            juce::FileOutputStream out (file);   // replaceWithData would delete a file for 0 bytes
            EXPECT_TRUE (out.openedOk());
            out.write (bytes.data(), bytes.size());
            return file;
        }

        int updateModeRequests()
        {
            // The wait lets every message the session sent reach the controller first. The count
            // then takes system exclusive messages of at least 5 bytes whose bytes at index 3 and
            // 4 are both 0x7F.
            EXPECT_TRUE (controller.waitUntilIdle (5000));
            int count = 0;
            for (const auto& message : controller.getReceivedControlMessages())
                if (message.getSysExDataSize() >= 5 && message.getSysExData()[3] == 0x7F && message.getSysExData()[4] == 0x7F)
                    ++count;
            return count;
        }
    };

    TEST_F (SessionFirmware, TheImageIsChosenAndCheckedBeforeTheControllerIsTouched)
    {
        connect();

        struct Case
        {
            const char* name;
            std::function<juce::File()> file;
            const char* message; // nullptr: accepted
        };

        // A cancelled dialog gives an empty File and no message. 1087 and 1089 are each one byte
        // off a whole number of 1088-byte records.
        const Case cases[] = {
            { "cancelled", [] { return juce::File(); }, nullptr },
            { "empty", [&] { return imageFile ("empty.img", 0); },
              "\"empty.img\" cannot be used as firmware. The file is empty." },
            { "one byte short", [&] { return imageFile ("short.img", 1087); },
              "\"short.img\" cannot be used as firmware. The file is 1087 bytes long, which is not a whole number of 1088-byte records." },
            { "one byte over", [&] { return imageFile ("long.img", 1089); },
              "\"long.img\" cannot be used as firmware. The file is 1089 bytes long, which is not a whole number of 1088-byte records." },
            { "missing", [&] { return folder.getChildFile ("gone.img"); },
              "\"gone.img\" cannot be used as firmware. The file does not exist." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Clearing asked for each case makes asked[0] this case's open dialog.
            platform.dialogs.asked.clear();
            platform.dialogs.filesToOpen.push_back (c.file());

            session->getFirmwareUpdate().selectImage();

            ASSERT_FALSE (platform.dialogs.asked.empty());
            EXPECT_EQ (platform.dialogs.asked[0].kind, "open");
            EXPECT_EQ (platform.dialogs.asked[0].title, "Select firmware to upload...");
            EXPECT_EQ (platform.dialogs.asked[0].text, "*.img");
            EXPECT_EQ (platform.dialogs.messages().joinIntoString ("|"), c.message == nullptr ? "" : c.message);
            // Each refused image and the cancel must leave the controller unrestarted and no
            // update pending.
            EXPECT_EQ (updateModeRequests(), 0) << "the controller was not told to restart";
            EXPECT_FALSE (session->getFirmwareUpdate().isUpdatePending());
        }

        // The controller is still on its ports, so no case restarted it.
        EXPECT_TRUE (ports.isPluggedIn());
    }

    TEST_F (SessionFirmware, AGoodImageSendsTheUpdateModeRequestAndWaitsForTheNextPoll)
    {
        connect();
        // 3 * 1088 = 3264 bytes, a whole number of records, so the image is accepted.
        platform.dialogs.filesToOpen.push_back (imageFile ("good.img", 3 * 1088));

        session->getFirmwareUpdate().selectImage();

        EXPECT_TRUE (platform.dialogs.messages().isEmpty());
        EXPECT_EQ (updateModeRequests(), 1);
        EXPECT_TRUE (session->getFirmwareUpdate().isUpdatePending());

        // A second press while one is pending asks nothing.
        session->getFirmwareUpdate().selectImage();
        // asked still holds only the first open dialog: with an update pending, the second press
        // opened none.
        EXPECT_EQ (platform.dialogs.asked.size(), 1u);
    }

    TEST_F (SessionFirmware, WithoutControllerOrBootloaderThereIsNothingToUpdate)
    {
        // Neither a controller nor a bootloader is present, so the only message is the
        // not-connected one.
        ports.unplug();
        platform.dialogs.filesToOpen.push_back (imageFile ("good.img", 1088));

        session->getFirmwareUpdate().selectImage();

        EXPECT_EQ (platform.dialogs.messages(), juce::StringArray ("The controller is not connected. Connect it and try again."));
        EXPECT_FALSE (session->getFirmwareUpdate().isUpdatePending());
    }

    // As after a cancelled or failed update, and the app started again: the
    // bootloader is found with no controller, and used once the user says it is theirs.
    TEST_F (SessionFirmware, ABootloaderFoundWithoutTheControllerIsUsedOnlyWhenTheUserSaysSo)
    {
        ports.unplug();
        // The bootloader is present while the controller is off the ports.
        bootloader.appearNow();

        // Each pass builds a fresh session, as at start-up, and answers the one confirmation no
        // and then yes.
        for (const bool itIsTheController : { false, true })
        {
            SCOPED_TRACE (itIsTheController ? "theirs" : "not theirs");
            // The app starting.
            session.reset();
            session = std::make_unique<DeviceSession> (platform);
            session->stopPolling();
            platform.dialogs.asked.clear();
            platform.dialogs.confirmations.push_back (itIsTheController);

            session->poll();
            // The question may come after poll() returns, so the test pumps messages until it is
            // recorded.
            ASSERT_TRUE (MessagePump::runUntil ([&] { return ! platform.dialogs.asked.empty(); }, 5000));
            ASSERT_EQ (platform.dialogs.asked.size(), 1u);
            const auto& question = platform.dialogs.asked[0];
            EXPECT_EQ (question.kind, "ask");
            EXPECT_EQ (question.text, "A device in update mode was found. Update it only if it is your Quorvelium.");
            MessagePump::runFor (20);

            // Further polls must not ask again. The state is updateMode after a yes and
            // disconnected after a no.
            session->poll();
            session->poll();
            MessagePump::runFor (20);
            EXPECT_EQ (platform.dialogs.asked.size(), 1u) << "asked once";
            EXPECT_EQ (session->getDeviceStatus().state, itIsTheController ? DeviceStatus::updateMode : DeviceStatus::disconnected);

            platform.dialogs.filesToOpen.push_back (imageFile ("good.img", 1088));
            // After a yes the image makes the update pending without a request to the absent
            // controller. In both passes nothing has opened or written to the bootloader device at
            // this point.
            session->getFirmwareUpdate().selectImage();
            EXPECT_EQ (session->getFirmwareUpdate().isUpdatePending(), itIsTheController);
            EXPECT_EQ (platform.dialogs.messages(), itIsTheController ? juce::StringArray()
                                                                      : juce::StringArray ("The controller is not connected. Connect it and try again."));
            EXPECT_EQ (updateModeRequests(), 0);
            EXPECT_EQ (bootloader.getNumOpenDevices(), 0);
            EXPECT_EQ (bootloader.getNumWrites(), 0);
        }
    }

    // Another board's bootloader (the same USB identifiers) beside the connected
    // controller changes nothing: the link stays, nobody is asked, and an
    // update first restarts the controller rather than writing to that device.
    TEST_F (SessionFirmware, ABootloaderBesideTheConnectedControllerIsAnotherBoards)
    {
        // The bootloader is already present when the controller connects, and the three polls look
        // at it again and again.
        bootloader.appearNow();
        connect();

        for (int look = 0; look < 3; ++look)
            session->poll();
        MessagePump::runFor (20);

        EXPECT_EQ (session->getDeviceStatus().state, DeviceStatus::connected);
        EXPECT_TRUE (session->canSend());
        EXPECT_TRUE (platform.dialogs.asked.empty());

        platform.dialogs.filesToOpen.push_back (imageFile ("good.img", 1088));
        session->getFirmwareUpdate().selectImage();
        // The update still starts with the request to the connected controller rather than by
        // opening the bootloader device beside it.
        EXPECT_EQ (updateModeRequests(), 1) << "the present device is not taken for the controller's bootloader";
        EXPECT_EQ (bootloader.getNumOpenDevices(), 0);
        EXPECT_EQ (bootloader.getNumWrites(), 0);
    }

    TEST_F (SessionFirmware, WhenTheControllerIsBackFromTheBootloaderThePortsOpenAgain)
    {
        connect();
        bootloader.enter();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return bootloader.isPresent(); }, 5000));
        // The confirmation is queued before the poll that will ask it.
        platform.dialogs.confirmations.push_back (true);   // restarted from its own panel: the user says it is theirs
        session->poll();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return session->getDeviceStatus().state == DeviceStatus::updateMode; }, 5000));
        EXPECT_FALSE (session->getMidi().isControlOutputOpen());
        EXPECT_FALSE (session->canSend());

        // Restarted with nothing written: back with its current firmware.
        {
            juce::String error;
            // The test opens the bootloader device itself and writes the restart command,
            // expecting all 1089 bytes to be taken. The controller then returns with the firmware
            // it had.
            auto device = bootloader.open (VirtualBootloader::devicePath(), error);
            ASSERT_NE (device, nullptr);
            const auto restart = BootloaderReport::restartCommand();
            ASSERT_EQ (device->write (restart.data(), restart.size()), 1089);
        }
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ports.isPluggedIn(); }, 5000));

        // Once the controller is back on the ports, one poll reconnects it and sending is allowed
        // again.
        session->poll();
        EXPECT_TRUE (session->getDeviceStatus().isConnected());
        EXPECT_TRUE (session->canSend());
    }

    // The whole update without its window: the session shows update mode while
    // the task runs, and the new version is told once the controller is back.
    TEST_F (SessionFirmware, AnUpdateIsToldOnceTheControllerIsBackWithItsNewVersion)
    {
        struct StateRecorder : public DeviceSession::Listener
        {
            explicit StateRecorder (DeviceSession& s) : session (s) {}
            void sessionStatusChanged() override
            {
                const auto state = session.getDeviceStatus().state;
                // Only changes are recorded, so the list holds the sequence of states without
                // repeats.
                if (states.empty() || states.back() != state)
                    states.push_back (state);
            }
            DeviceSession& session;
            std::vector<int> states;
        };

        connect();
        bootloader.setReportInterval (0);
        StateRecorder recorder (*session);
        session->addListener (&recorder);
        // Without the window, the test follows the update through the listener's states and the
        // dialog messages.
        session->getFirmwareUpdate().showProgressWindow = false;

        const auto bytes = VirtualFirmwareImage::build ("1.5.0", 3);
        const auto file = folder.getChildFile ("new.img");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        platform.dialogs.filesToOpen.push_back (file);
        session->getFirmwareUpdate().selectImage();
        // With polling on, the session finds the bootloader and the controller's return by itself.
        session->startPolling();

        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! platform.dialogs.messages().isEmpty(); }, 15000));
        // Polls after the message change nothing.
        session->poll();
        MessagePump::runFor (50);
        session->removeListener (&recorder);

        EXPECT_EQ (platform.dialogs.messages(), juce::StringArray ("Firmware updated to 1.5.0."));
        EXPECT_EQ (bootloader.getInstalledVersion(), "1.5.0");
        EXPECT_EQ (session->getDeviceStatus().versionText, "1.5.0");
        EXPECT_TRUE (session->canSend());
        // updateMode must appear somewhere in the sequence, and the last state must be connected.
        EXPECT_NE (std::find (recorder.states.begin(), recorder.states.end(), DeviceStatus::updateMode), recorder.states.end());
        ASSERT_FALSE (recorder.states.empty());
        EXPECT_EQ (recorder.states.back(), DeviceStatus::connected);
    }

    // From the chosen image on, the controller has been told to restart into
    // its bootloader: quitting before the update task has started asks as
    // quitting during it does.
    TEST_F (SessionFirmware, QuittingWithAnUpdatePendingAsksFirst)
    {
        connect();
        // With nothing pending and no answer queued, quitting is allowed without asking.
        EXPECT_TRUE (session->mayQuit()) << "nothing under way";

        platform.dialogs.filesToOpen.push_back (imageFile ("good.img", 1088));
        session->getFirmwareUpdate().selectImage();
        ASSERT_TRUE (session->getFirmwareUpdate().isUpdatePending());

        // Each call asks exactly one question with quitDuringUpdateText and returns the queued
        // answer. The second pass still asks, so the first refusal left the update pending.
        for (const bool quit : { false, true })
        {
            platform.dialogs.asked.clear();
            platform.dialogs.confirmations.push_back (quit);
            EXPECT_EQ (session->mayQuit(), quit);
            ASSERT_EQ (platform.dialogs.asked.size(), 1u);
            EXPECT_EQ (platform.dialogs.asked[0].kind, "ask");
            EXPECT_EQ (platform.dialogs.asked[0].text, FirmwareUpdateFlow::quitDuringUpdateText);
        }
    }
}
