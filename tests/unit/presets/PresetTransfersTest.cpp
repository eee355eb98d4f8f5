/*
 * Tests preset uploads and the preset tab's send path against the virtual controller, with dialogs
 * answered from queues in platform.dialogs. TransfersFixture builds the main component with
 * polling stopped and a temporary folder. loadPreset asks for a .qpr file and uploads its bytes
 * unchanged. Requests are compared as "command sub-command +payload size" strings: an accepted
 * upload shows as 01 01 followed by 02 01 and 02 7e, the preset being read back, and a refused one
 * as 01 01 alone. SendFixture adds a connected controller, the preset tab in a headless window,
 * and edits made through the control detail panel.
 */
#include "app/MainComponent.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "presets/PresetDocumentWriter.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/JucePrinters.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ReceivedRequests.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Two controls with members the app does not model, curve and tempo; tests check that these
    // travel unchanged and use the UTF-8 byte count as the expected payload size.
    const juce::String filePreset =
        R"({"name":"From File","controls":[{"id":1,"pageId":1,"name":"Alpha","color":"F45C51","type":"Knob"},)"
        R"({"id":2,"pageId":1,"name":"Beta","color":"529DEC","type":"Fader","curve":"log"}],"tempo":120.50})";

    // The main component against the virtual controller; uploads run without
    // their window, while the test's thread runs the message loop.
    struct TransfersFixture : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        TestPlatform platform { ports };
        std::unique_ptr<MainComponent> main;
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override
        {
            main = std::make_unique<MainComponent> (platform);
            // The file's bytes as they are: the Windows form (Linux escapes are tested with Midi).
            main->getSession().getMidi().setTextEncoding (Midi::TextEncoding::rawUtf8);
            // Connection changes happen only on the poll calls the tests make.
            main->getSession().stopPolling();
            main->getPresetTransfers().showUploadWindow = false;
            MessagePump::runFor (20);
            // The TemporaryFile only supplies an unused path; the folder is made there.
            folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory().wasOk());
        }

        void TearDown() override
        {
            // The component goes before the ports it uses are unplugged, and the folder goes last.
            main.reset();
            ports.unplug();
            MessagePump::runFor (10);
            folder.deleteRecursively();
        }

        PresetTransfers& transfers() { return main->getPresetTransfers(); }

        // Waits up to 10 s for any upload to end and 5 s for the controller to go idle, then lets
        // posted messages run.
        void settle()
        {
            ASSERT_TRUE (MessagePump::runUntil ([&] { return ! transfers().isUploading(); }, 10000));
            ASSERT_TRUE (controller.waitUntilIdle (5000));
            MessagePump::runFor (30);
        }

        void connect()
        {
            ports.plugIn (controller);
            main->getSession().poll();
            settle();
            // The shown preset name matching the controller's shows that the first read has
            // finished.
            ASSERT_EQ (main->getPresetInfo().getPresetNameText(), controller.getState().getPresetName());
            // Requests made while connecting are dropped, so each test counts only its own.
            controller.clearReceived();
        }

        // Command and sub-command of each request the controller received, with the payload size.
        juce::StringArray takeRequests() { return ReceivedRequests::take (controller, true); }

        juce::File writeFile (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            auto file = folder.getChildFile (name);
            // replaceWithData would delete the file for no bytes.
            EXPECT_TRUE (bytes.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                         : file.replaceWithData (bytes.getData(), bytes.getSize()));
            return file;
        }

        // Writes the text's UTF-8 bytes, with no byte-order mark and no change of line endings.
        juce::File writeFile (const juce::String& name, const juce::String& text)
        {
            return writeFile (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }

        void loadFile (const juce::File& file)
        {
            platform.dialogs.filesToOpen.push_back (file);
            // loadPreset takes the queued file from the chooser; settle waits for the upload and
            // any read-back.
            main->loadPreset();
            settle();
        }

        juce::StringArray messages() { return platform.dialogs.messages(); }
    };

    TEST_F (TransfersFixture, LoadingAFileTheDeviceTakesAsksBackAndShowsIt)
    {
        connect();
        const auto file = writeFile ("live.qpr", filePreset);
        // The file is chosen and uploaded, and the result has settled before the checks.
        loadFile (file);

        ASSERT_EQ (platform.dialogs.asked.size(), 1u);
        EXPECT_EQ (platform.dialogs.asked[0].kind, "open");
        EXPECT_EQ (platform.dialogs.asked[0].title, "Select preset to load...");
        EXPECT_EQ (platform.dialogs.asked[0].text, "*.qpr");
        // The upload carries exactly the file's UTF-8 bytes; the two requests after it are the
        // read-back that follows an accepted upload.
        EXPECT_EQ (takeRequests(), (juce::StringArray { "01 01 +" + juce::String (filePreset.getNumBytesAsUTF8()), "02 01 +0", "02 7e +0" }));
        EXPECT_EQ (controller.getState().getPresetName(), "From File");
        EXPECT_EQ (main->getPresetInfo().getPresetNameText(), "From File");
        // Both controls of filePreset are now the session's list.
        EXPECT_EQ (main->getSession().getControlList().size(), 2);
        EXPECT_TRUE (messages().isEmpty());
    }

    TEST_F (TransfersFixture, TheFileIsSentUnchangedWhateverItHolds)
    {
        connect();
        // Spaced JSON, text that is not JSON, and non-ASCII text are each sent byte for byte.
        const juce::String contents[] = { filePreset, "  {\"name\" : \"Spaced\",\n \"controls\" : [ ]}\n", "not json",
                                          juce::String::fromUTF8 ("{\"name\":\"Größe\"}") };
        for (const auto& text : contents)
        {
            SCOPED_TRACE (text);
            platform.dialogs.filesToOpen.push_back (writeFile ("any.qpr", text));
            main->loadPreset();
            settle();
            // After a refused upload a marker goes first (see AnswerQueue).
            auto received = controller.getReceivedControlMessages();
            // Drops leading messages until the first with 0x01 at sysex byte 3, which the test
            // takes as the upload; its payload starts at byte 5.
            while (! received.isEmpty() && received.getReference (0).getSysExData()[3] != 0x01)
                received.remove (0);
            ASSERT_GE (received.size(), 1);
            const auto& upload = received.getReference (0);
            // Equal text means the app neither parsed nor reformatted the file before sending it.
            EXPECT_EQ (juce::String::fromUTF8 ((const char*) upload.getSysExData() + 5, upload.getSysExDataSize() - 5), text);
            controller.clearReceived();
        }
    }

    TEST_F (TransfersFixture, ARefusedPresetSaysSoAndAsksNothingBack)
    {
        connect();
        loadFile (writeFile ("broken.qpr", "{\"name\": \"Broken\""));

        // The 17 bytes of {"name": "Broken"} go out, and with no 02 01 or 02 7e after them nothing
        // is read back.
        EXPECT_EQ (takeRequests(), juce::StringArray ("01 01 +17"));
        EXPECT_EQ (messages(), juce::StringArray ("The controller refused the preset broken.qpr."));
        // The shown name stays the controller's own.
        EXPECT_EQ (main->getPresetInfo().getPresetNameText(), controller.getState().getPresetName());
    }

    TEST_F (TransfersFixture, AnEmptyFileIsSentEmptyAndRefused)
    {
        connect();
        loadFile (writeFile ("empty.qpr", juce::MemoryBlock()));

        // A zero-byte file still goes out as an upload with no payload.
        EXPECT_EQ (takeRequests(), juce::StringArray ("01 01 +0"));
        EXPECT_EQ (messages(), juce::StringArray ("The controller refused the preset empty.qpr."));
    }

    // A late Ack belongs to the upload that was cancelled, never to the next one.
    TEST_F (TransfersFixture, CancelEndsTheWaitAndALateAckReachesNoLoader)
    {
        connect();
        ControllerFaultPlan slowFlash;
        // Delays the controller's answer to an upload by 400 ms, so Cancel comes before it.
        slowFlash.uploadAnswerDelayMs = 400;
        controller.setFaults (slowFlash);

        platform.dialogs.filesToOpen.push_back (writeFile ("late.qpr", filePreset));
        main->loadPreset();
        ASSERT_TRUE (transfers().isUploading());
        // Sent whole, so Cancel leaves the link as it is and the Ack is still to come.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! transfers().getLoader()->isSendUnfinished(); }, 5000));
        // Cancelling now, with the Ack still to come, is what makes the Ack late.
        transfers().getLoader()->cancel();
        EXPECT_FALSE (transfers().isUploading()) << "Cancel ends the upload at once";

        // The second upload starts before the first one's Ack comes, and is refused later still.
        platform.dialogs.filesToOpen.push_back (writeFile ("second.qpr", "[1]"));
        // second.qpr holds "[1]", which is 3 bytes, hence 01 01 +3 below; the controller refuses
        // it.
        main->loadPreset();
        settle();

        EXPECT_EQ (takeRequests().joinIntoString (", "), "01 01 +" + juce::String (filePreset.getNumBytesAsUTF8()) + ", 02 7f +0, 01 01 +3")
            << "nothing asked back for the late Ack; the marker before the second keeps it apart";
        // Only the second upload is reported; the cancelled one says nothing.
        EXPECT_EQ (messages().joinIntoString (", "), "The controller refused the preset second.qpr.");
    }

    // Cancel never waits for the send: a controller that stops reading in the
    // middle of an upload leaves the output stuck, so the link starts afresh and
    // says so; a finished send leaves the link as it is. Either way the control
    // port answers afterwards.
    TEST_F (TransfersFixture, CancelAnswersAtOnceAndTheControlPortWorksAfterwards)
    {
        struct Case { const char* name; ControllerFaultPlan::UploadHandling handling; juce::StringArray messages; };
        // ignoreAll never answers and ends quietly; stopReading leaves the output stuck
        // mid-upload, so the link restarts and restartedText is shown.
        const Case cases[] = {
            { "the controller never answers", ControllerFaultPlan::UploadHandling::ignoreAll, {} },
            { "the controller stops reading", ControllerFaultPlan::UploadHandling::stopReading, { PresetTransferFlow::restartedText } },
        };

        connect();
        int round = 0;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            platform.dialogs.asked.clear();
            ControllerFaultPlan stuck;
            stuck.uploadHandling = c.handling;
            controller.setFaults (stuck);
            platform.dialogs.filesToOpen.push_back (writeFile ("stuck.qpr", filePreset));
            main->loadPreset();
            ASSERT_TRUE (transfers().isUploading());
            ASSERT_TRUE (MessagePump::runUntil ([&] { return transfers().getLoader()->getProgress() >= 0.0; }, 5000))
                << "the window is polling";

            transfers().getLoader()->cancel();
            EXPECT_FALSE (transfers().isUploading()) << "Cancel ends the upload at once";
            // Waits until the expected number of messages is shown, then 50 ms more so an extra
            // message would show up.
            ASSERT_TRUE (MessagePump::runUntil ([&] { return messages().size() == c.messages.size(); }, 5000));
            MessagePump::runFor (50);
            EXPECT_EQ (messages(), c.messages);

            // A device-info request is answered on the same link.
            const auto serial = "QV1-TEST-" + juce::String (++round);
            controller.getState().setIdentity (serial, controller.getState().getVersionText(), controller.getState().getHwRevision());
            main->getSession().getMidi().requestDeviceInfo();
            // The device-info answer arriving with the new serial shows the control port still
            // works after the cancel.
            EXPECT_TRUE (MessagePump::runUntil ([&] { return main->getSession().getDeviceStatus().serial == serial; }, 5000));
            // Faults are cleared for the next case.
            controller.setFaults ({});
        }
    }

    // Unplugged while the upload waits: the poll closes the ports, the upload
    // ends and says why.
    TEST_F (TransfersFixture, UnpluggingDuringAnUploadEndsItAndSaysSo)
    {
        connect();
        ControllerFaultPlan ignoring;
        // The controller ignores the upload, so it is still waiting when the cable goes.
        ignoring.uploadHandling = ControllerFaultPlan::UploadHandling::ignoreAll;
        controller.setFaults (ignoring);
        platform.dialogs.filesToOpen.push_back (writeFile ("live.qpr", filePreset));
        main->loadPreset();
        ASSERT_TRUE (transfers().isUploading());

        ports.unplug();
        // With polling stopped, this poll is what sees the unplugging and closes the ports.
        main->getSession().poll();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! transfers().isUploading(); }, 5000));
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! messages().isEmpty(); }, 5000));
        // The upload ends with lostConnectionText as its only message.
        EXPECT_EQ (messages(), juce::StringArray (PresetTransferFlow::lostConnectionText));
    }

    // Files over 1 MiB are refused before anything is read or sent.
    TEST_F (TransfersFixture, PresetsOverOneMebibyteAreRefusedBeforeSending)
    {
        connect();

        // Not JSON: the controller refuses what it was sent.
        struct Case { const char* name; int bytes; bool sent; };
        // 1,048,576 bytes of x are sent and refused, as they are not JSON; 1,048,577 bytes are
        // refused by the app, so no upload starts.
        const Case cases[] = { { "exactly 1 MiB", 1024 * 1024, true }, { "one byte more", 1024 * 1024 + 1, false } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            platform.dialogs.asked.clear();
            const auto name = juce::String ("size") + juce::String (c.bytes) + ".qpr";
            platform.dialogs.filesToOpen.push_back (writeFile (name, juce::String::repeatedString ("x", c.bytes)));
            main->loadPreset();

            // Right after loadPreset, an upload is in progress only when the size passed.
            EXPECT_EQ (transfers().isUploading(), c.sent);
            settle();

            EXPECT_EQ (takeRequests(), c.sent ? juce::StringArray ("01 01 +" + juce::String (c.bytes)) : juce::StringArray());
            // A file that was sent and refused is named in the controller's refusal; a file over
            // the limit gets the app's own message saying nothing was sent.
            EXPECT_EQ (messages(), juce::StringArray (c.sent ? "The controller refused the preset " + name + "."
                                                             : "The preset file " + name + " is larger than 1 MiB. Nothing was sent."));
        }
    }

    // Where non-ASCII characters go as escapes (Linux), the limit counts the escaped text, as it is sent.
    TEST_F (TransfersFixture, TheLimitCountsTheBytesAsSent)
    {
        connect();
        // From here on, non-ASCII characters are sent as escapes.
        main->getSession().getMidi().setTextEncoding (Midi::TextEncoding::asciiEscapes);

        // "é" is 2 bytes in the file and 6 ("\u00e9") on the wire.
        struct Case { const char* name; int accents; int fileBytes; bool sent; };
        // 1000 accents each add 4 bytes on the wire. 1,044,576 file bytes become 1,048,576, just 1
        // MiB, and are sent. 1,044,577 become 1,048,577 and 1,048,576 become 1,052,576, and both
        // are refused.
        const Case cases[] = {
            { "1 MiB once escaped", 1000, 1024 * 1024 - 4000, true },
            { "a file of 1 MiB that grows when escaped", 1000, 1024 * 1024, false },
            { "one escape too many", 1000, 1024 * 1024 - 3999, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            platform.dialogs.asked.clear();
            const auto name = juce::String ("accents") + juce::String (c.fileBytes) + ".qpr";
            // The accents take 2000 of the file's bytes and x fills the rest.
            const auto text = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), c.accents)
                              + juce::String::repeatedString ("x", c.fileBytes - 2 * c.accents);
            ASSERT_EQ ((int) text.getNumBytesAsUTF8(), c.fileBytes);
            platform.dialogs.filesToOpen.push_back (writeFile (name, text));
            main->loadPreset();

            EXPECT_EQ (transfers().isUploading(), c.sent);
            settle();

            // The size the counted text should have on the wire: 4 more bytes per accent.
            const auto wireBytes = c.fileBytes + 4 * c.accents;
            EXPECT_EQ (takeRequests(), c.sent ? juce::StringArray ("01 01 +" + juce::String (wireBytes)) : juce::StringArray());
            EXPECT_EQ (messages(), juce::StringArray (c.sent ? "The controller refused the preset " + name + "."
                                                             : "The preset " + name + " is larger than 1 MiB once its non-ASCII "
                                                               "characters are written as escapes for sending. Nothing was sent."));
        }
    }

    TEST_F (TransfersFixture, UnreadableFilesSendNothing)
    {
        connect();
        // A folder with a preset's name, which cannot be read as a file.
        const auto directory = folder.getChildFile ("folder.qpr");
        ASSERT_TRUE (directory.createDirectory().wasOk());

        struct Case { const char* name; juce::File file; const char* message; };
        const Case cases[] = {
            { "vanished", folder.getChildFile ("gone.qpr"), "The preset file gone.qpr could not be read." },
            { "a folder", directory, "The preset file folder.qpr could not be read." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            platform.dialogs.asked.clear();
            loadFile (c.file);
            // The message names the file; both cases read the same way.
            EXPECT_EQ (messages(), juce::StringArray (c.message));
            // An unreadable file sends nothing at all.
            EXPECT_TRUE (takeRequests().isEmpty());
        }
    }

    TEST_F (TransfersFixture, CancelledChooserStartsNothing)
    {
        connect();
        main->loadPreset();   // no file queued: the user cancelled
        // The one dialog is the chooser itself; nothing follows it.
        EXPECT_EQ (platform.dialogs.asked.size(), 1u);
        EXPECT_TRUE (messages().isEmpty());
        EXPECT_FALSE (transfers().isUploading());
        EXPECT_TRUE (takeRequests().isEmpty());
    }

    TEST_F (TransfersFixture, WithoutTheControllerNothingStarts)
    {
        // A preset seen earlier, with an edit waiting to be sent.
        const auto editFirstControl = [this]
        {
            const auto first = main->getSession().getControlList()[0];
            main->getSession().getPresetEdits().save (first.page, first.slotIndex, "Edited", first.colour);
            ASSERT_TRUE (main->getSession().getControlList().hasEdits());
        };
        // The session holds filePreset without ever having been connected.
        main->getSession().applyPresetDocument (filePreset);
        editFirstControl();

        // Never connected, then connected and unplugged.
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE (round);
            platform.dialogs.asked.clear();
            platform.dialogs.filesToOpen.push_back (writeFile ("live.qpr", filePreset));
            main->loadPreset();
            // Loading a file and sending the edit each refuse with a message.
            main->getPresetView().onSendToController();

            EXPECT_EQ (messages(), juce::StringArray ({ "Connect the controller first.", "Connect the controller first." }));
            EXPECT_EQ (platform.dialogs.asked.size(), 2u) << "no file chooser";
            EXPECT_FALSE (transfers().isUploading());
            // The queued file was never taken, so it is cleared before the next round.
            platform.dialogs.filesToOpen.clear();

            // Round 0 ends by connecting and unplugging, then restoring the edited preset, so
            // round 1 starts from the same state after a disconnection.
            if (round == 0)
            {
                ports.plugIn (controller);
                main->getSession().poll();
                settle();
                ASSERT_EQ (main->getMonitor().getStatusText(), "Connected");
                ports.unplug();
                main->getSession().poll();
                ASSERT_EQ (main->getMonitor().getStatusText(), "Disconnected");
                main->getSession().applyPresetDocument (filePreset);
                editFirstControl();
            }
        }
    }

    TEST_F (TransfersFixture, TheLoadButtonActsOnAClickAndOnTheKeyboard)
    {
        connect();
        main->setVisible (true);
        main->getTabs().setCurrentTabIndex (MainComponent::presetTab);
        HeadlessWindow window (*main);
        auto& button = main->getPresetView().loadButton;

        // A click, as any button: the press alone asks nothing, the release does.
        platform.dialogs.filesToOpen.push_back (writeFile ("live.qpr", filePreset));
        window.press (window.centreOf (button));
        EXPECT_TRUE (platform.dialogs.asked.empty());
        window.release (window.centreOf (button));
        settle();
        EXPECT_EQ (platform.dialogs.asked.size(), 1u);
        // The name shown is From File, so the chosen file was uploaded and read back.
        EXPECT_EQ (main->getPresetInfo().getPresetNameText(), "From File");

        // Keyboard activation does the same.
        button.triggerClick();
        // triggerClick acts through the message loop, so the test waits for the second chooser.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return platform.dialogs.asked.size() == 2u; }));
        EXPECT_EQ (platform.dialogs.asked[1].title, "Select preset to load...");
    }

    struct SendFixture : public TransfersFixture
    {
        std::unique_ptr<HeadlessWindow> window;

        void SetUp() override
        {
            // The controller is connected and the preset tab shown before any test step.
            TransfersFixture::SetUp();
            connect();
            main->getTabs().setCurrentTabIndex (MainComponent::presetTab);
            window = std::make_unique<HeadlessWindow> (*main);
            settle();   // the tab change asks for the preset
            controller.clearReceived();
        }

        void TearDown() override
        {
            // The window was made from main, so it goes before the base fixture frees main.
            window.reset();
            TransfersFixture::TearDown();
        }

        PresetView& view() { return main->getPresetView(); }

        // The first tile showing that name, or nullptr when none does.
        Control* tileNamed (const juce::String& name)
        {
            for (int i = 0; i < view().getNumTiles(); ++i)
                if (view().getTile (i)->getControlName() == name)
                    return view().getTile (i);
            return nullptr;
        }

        // Clicks the tile to open its detail panel, replaces the whole name by typing, and saves;
        // the edit stays in the session until sent.
        void rename (const juce::String& from, const juce::String& to)
        {
            auto* tile = tileNamed (from);
            ASSERT_NE (tile, nullptr) << from;
            window->click (*tile);
            auto& detail = view().getControlDetail();
            ASSERT_TRUE (detail.isVisible());
            window->click (detail.getNameInput());
            // Selecting all first makes the typed text replace the old name rather than add to it.
            detail.getNameInput().getCurrentTextEditor()->selectAll();
            window->typeText (to);
            window->click (detail.getSaveButton());
        }
    };

    TEST_F (SendFixture, ARenameReachesTheControllerAndComesBack)
    {
        const auto firstName = main->getSession().getControlList()[0].name;
        // The controller's document before the send, to compare with afterwards.
        const auto before = controller.getState().getPresetDocument();
        // With no edits there is nothing to send.
        ASSERT_FALSE (view().sendButton.isEnabled());

        const auto newName = juce::String::fromUTF8 ("Bass Drive ü");
        rename (firstName, newName);
        EXPECT_NE (tileNamed (newName), nullptr) << "shown at once";
        ASSERT_TRUE (view().sendButton.isEnabled());

        window->click (view().sendButton);
        settle();

        const auto requests = takeRequests();
        // One upload followed by the two read-back requests.
        ASSERT_EQ (requests.size(), 3) << requests.joinIntoString (",");
        EXPECT_TRUE (requests[0].startsWith ("01 01 +"));
        EXPECT_EQ (requests[1], "02 01 +0");
        EXPECT_EQ (requests[2], "02 7e +0");

        // The device holds the document with only the name changed; it sent it back.
        juce::var was, now;
        ASSERT_TRUE (juce::JSON::parse (before, was).wasOk());
        ASSERT_TRUE (juce::JSON::parse (controller.getState().getPresetDocument(), now).wasOk());
        EXPECT_EQ (now.getProperty ("controls", {})[0].getProperty ("name", {}).toString(), newName);
        // Putting the old name back and comparing the serialised forms shows the rename is the
        // only change the device holds.
        now.getProperty ("controls", {})[0].getDynamicObject()->setProperty ("name", firstName);
        EXPECT_EQ (juce::JSON::toString (now, true), juce::JSON::toString (was, true));

        // The session's list now holds the new name as read back from the device.
        EXPECT_EQ (main->getSession().getControlList()[0].name, newName);
        // The read-back replaced the edited list, so no edits remain and Send is disabled again.
        EXPECT_FALSE (main->getSession().getControlList().hasEdits());
        EXPECT_FALSE (view().sendButton.isEnabled());
        EXPECT_NE (tileNamed (newName), nullptr);
        EXPECT_TRUE (messages().isEmpty());
    }

    TEST_F (SendFixture, ARemovalIsSentAsAShorterList)
    {
        const auto count = main->getSession().getControlList().size();
        const auto firstName = main->getSession().getControlList()[0].name;
        // Removing through the detail panel hides the tile at once.
        window->click (*tileNamed (firstName));
        window->click (view().getControlDetail().getRemoveButton());
        EXPECT_EQ (tileNamed (firstName), nullptr);

        window->click (view().sendButton);
        settle();
        // The controller's read-back list has one control fewer, and the first one is a different
        // control.
        EXPECT_EQ (main->getSession().getControlList().size(), count - 1);
        EXPECT_NE (main->getSession().getControlList()[0].name, firstName);
    }

    TEST_F (SendFixture, ARefusedSendKeepsTheEdits)
    {
        // A one-control preset named Odd, so the message names it.
        main->getSession().applyPresetDocument (R"({"name":"Odd","controls":[{"id":1,"pageId":1,"name":"A"}]})");
        rename ("A", "B");
        ControllerFaultPlan refusing;
        // The controller refuses every upload.
        refusing.uploadHandling = ControllerFaultPlan::UploadHandling::refuseAll;
        controller.setFaults (refusing);

        window->click (view().sendButton);
        settle();

        const auto requests = takeRequests();
        EXPECT_EQ (requests.size(), 1) << "the upload, nothing asked back: " << requests.joinIntoString (",");
        // For a send, the message names the preset, not a file.
        EXPECT_EQ (messages(), juce::StringArray ("The controller refused the preset Odd."));
        // A refused send keeps the edits, so they can be sent again.
        EXPECT_TRUE (main->getSession().getControlList().hasEdits());
        EXPECT_TRUE (view().sendButton.isEnabled());
        EXPECT_NE (tileNamed ("B"), nullptr);
    }

    // Reading the same preset again, after a tab switch or a reconnection,
    // leaves unsent edits alone and asks nothing.
    TEST_F (SendFixture, ReadingTheSamePresetAgainKeepsUnsentEdits)
    {
        const auto firstName = main->getSession().getControlList()[0].name;
        rename (firstName, "Unsent");
        ASSERT_TRUE (view().sendButton.isEnabled());

        struct Case
        {
            const char* what;
            std::function<void()> reread;
        };
        // Both ways of reading the preset again: leaving the preset tab and coming back, and a
        // reconnection seen by two polls.
        const Case cases[] = {
            { "tab switch", [this]
              {
                  auto& bar = main->getTabs().getTabbedButtonBar();
                  // Leaving for the logs tab and returning reads the preset again.
                  window->click (*bar.getTabButton (MainComponent::logsTab));
                  window->click (*bar.getTabButton (MainComponent::presetTab));
              } },
            { "reconnection", [this]
              {
                  // Unplugging and plugging in, each seen by a poll, makes the app connect afresh
                  // and read the preset.
                  ports.unplug();
                  main->getSession().poll();
                  ports.plugIn (controller);
                  main->getSession().poll();
              } },
        };

        for (const auto& c : cases)
        {
            controller.clearReceived();
            c.reread();
            settle();
            // The 02 01 request shows the preset really was read again, so the kept edit is not
            // just untouched state.
            ASSERT_TRUE (takeRequests().contains ("02 01 +0")) << c.what << ": the preset was read again";
            MessagePump::runFor (30);
            EXPECT_EQ (main->getSession().getControlList()[0].name, "Unsent") << c.what;
            EXPECT_NE (tileNamed ("Unsent"), nullptr) << c.what;
            EXPECT_TRUE (view().sendButton.isEnabled()) << c.what;
            // The same preset again is not a reason to ask.
            EXPECT_TRUE (platform.dialogs.asked.empty()) << c.what;
        }
    }

    // A different preset while edits are unsent: the user decides.
    TEST_F (SendFixture, ADifferentPresetAsksBeforeUnsentEditsAreDiscarded)
    {
        const juce::String otherPreset = R"({"name":"Other","controls":[{"id":1,"pageId":1,"name":"Gamma","color":"F45C51","type":"Knob"}]})";
        struct Case
        {
            bool discard;
            juce::String incoming;
            const char* shownName;
            bool editsKept;
        };
        // Discarding takes filePreset and shows Alpha; keeping the edits leaves Unsent in place
        // after otherPreset arrives.
        const Case cases[] = { { true, filePreset, "Alpha", false }, { false, otherPreset, "Unsent", true } };

        for (const auto& c : cases)
        {
            // Each case renames the current first control, so the second case edits whatever the
            // first case left shown.
            rename (main->getSession().getControlList()[0].name, "Unsent");
            ASSERT_TRUE (view().sendButton.isEnabled());
            platform.dialogs.asked.clear();
            platform.dialogs.confirmations.push_back (c.discard);

            // The preset changes on the controller itself, not through an upload from the app.
            ASSERT_TRUE (controller.frontPanelLoadPreset (c.incoming));
            settle();   // the change notice makes the app ask again
            settle();
            // The question comes through the message loop, so the test waits for it.
            ASSERT_TRUE (MessagePump::runUntil ([this] { return ! platform.dialogs.asked.empty(); })) << c.discard;
            MessagePump::runFor (30);

            ASSERT_EQ (platform.dialogs.asked.size(), 1u) << c.discard;
            const auto& question = platform.dialogs.asked[0];
            EXPECT_EQ (question.kind, "ask");
            EXPECT_EQ (question.text, "The controller's preset changed. Discard your unsent edits?");
            EXPECT_EQ (question.buttons, juce::StringArray ({ "Discard", "Keep editing" }));

            // After Discard the list shows the incoming preset; after Keep editing it still shows
            // the edit.
            EXPECT_EQ (main->getSession().getControlList()[0].name, c.shownName) << c.discard;
            EXPECT_NE (tileNamed (c.shownName), nullptr) << c.discard;
            EXPECT_EQ (main->getSession().getControlList().hasEdits(), c.editsKept) << c.discard;
            // Send stays enabled exactly when the edits are kept.
            EXPECT_EQ (view().sendButton.isEnabled(), c.editsKept) << c.discard;

            // The same preset read again is not asked about a second time.
            auto& bar = main->getTabs().getTabbedButtonBar();
            window->click (*bar.getTabButton (MainComponent::logsTab));
            window->click (*bar.getTabButton (MainComponent::presetTab));
            settle();
            MessagePump::runFor (30);
            EXPECT_EQ (platform.dialogs.asked.size(), 1u) << c.discard;
            EXPECT_EQ (main->getSession().getControlList()[0].name, c.shownName) << c.discard;
        }
    }

    TEST_F (SendFixture, ADocumentWithoutAControlsArrayHasNothingToSend)
    {
        // Controls given as an object produce no records, so there are no tiles and nothing to
        // send.
        main->getSession().applyPresetDocument (R"({"name":"Flat","controls":{"id":1}})");
        EXPECT_EQ (view().getNumTiles(), 0);
        EXPECT_FALSE (view().sendButton.isEnabled());
        // Calling send directly starts nothing and says nothing.
        main->getPresetView().onSendToController();
        EXPECT_FALSE (transfers().isUploading());
        EXPECT_TRUE (messages().isEmpty());
    }

    TEST_F (SendFixture, SaveAsWritesTheEditedDocument)
    {
        main->getSession().applyPresetDocument (filePreset);
        rename ("Beta", juce::String::fromUTF8 ("Größe"));

        struct Case { const char* chosen; const char* written; };
        // A name without an extension gets .qpr added.
        const Case cases[] = { { "copy.qpr", "copy.qpr" }, { "noextension", "noextension.qpr" } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.chosen);
            platform.dialogs.asked.clear();
            platform.dialogs.filesToSave.push_back (folder.getChildFile (c.chosen));
            // Save As writes the session's edited document; the queued path answers the save
            // dialog.
            window->click (view().saveAsButton);

            ASSERT_EQ (platform.dialogs.asked.size(), 1u);
            EXPECT_EQ (platform.dialogs.asked[0].kind, "save");
            EXPECT_EQ (platform.dialogs.asked[0].title, "Save preset as...");
            EXPECT_EQ (platform.dialogs.asked[0].text, "*.qpr");

            juce::MemoryBlock bytes;
            ASSERT_TRUE (folder.getChildFile (c.written).loadFileAsData (bytes));
            // Only Beta's name changes; curve, tempo 120.50 and the rest keep their text.
            const auto expected = filePreset.replace ("\"Beta\"", juce::String::fromUTF8 ("\"Größe\""));
            EXPECT_EQ (bytes, juce::MemoryBlock (expected.toRawUTF8(), expected.getNumBytesAsUTF8())) << "UTF-8, no byte-order mark";
        }

        // Saving sends nothing and keeps the edits pending.
        EXPECT_TRUE (takeRequests().isEmpty());
        EXPECT_TRUE (main->getSession().getControlList().hasEdits());

        // A place that cannot be written says so.
        platform.dialogs.filesToSave.push_back (folder.getChildFile ("missing").getChildFile ("x.qpr"));
        // The chosen path is inside a folder that does not exist.
        window->click (view().saveAsButton);
        ASSERT_EQ (messages().size(), 1);
        // Only the start of the message is fixed; the rest is not checked.
        EXPECT_TRUE (messages()[0].startsWith ("The preset could not be saved as ")) << messages()[0];
    }
}
