/*
 * Tests the main component's part of a firmware update: picking an image file, checking its length
 * before anything is sent, sending the update mode request, and what the poll shows while the
 * bootloader is present and after the controller returns. The fixture wires a virtual controller,
 * its MIDI ports and a virtual bootloader into a test platform whose dialogs answer from queued
 * files and record each dialog asked. The component's timer is stopped, so every poll is an
 * explicit timerCallback call. connect must run first in any test that needs the device info.
 * Images are written to a temporary folder that teardown deletes.
 */
#include "app/MainComponent.h"
#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualFirmwareImage.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "firmware/BootloaderReport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

namespace
{
    // The main component's side of a firmware update, up to the start of the
    // task (the task's window is tested under a display).
    struct MainComponentFirmware : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        VirtualBootloader bootloader;
        // Built from the ports and bootloader declared above it, and members are constructed in
        // declaration order, so this order must be kept.
        TestPlatform platform { ports, bootloader };
        std::unique_ptr<MainComponent> main;
        // Used for its unique path: SetUp creates a directory at that path and TearDown deletes
        // it.
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override
        {
            folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ports.plugIn (controller);
            bootloader.attach (controller, ports);
            bootloader.setEntryDelay (20);
            bootloader.setReturnDelay (20);
            main = std::make_unique<MainComponent> (platform);
            // Stopped so that no poll runs between a test's steps and only the test's own
            // timerCallback calls poll.
            main->stopTimer();
            // Lets the messages posted while the component was built be handled before a test
            // starts.
            MessagePump::runFor (20);
        }

        void TearDown() override
        {
            // The component is destroyed before the bootloader and ports are taken away, and a
            // short pump drains what is still queued before the folder goes.
            main.reset();
            bootloader.detach();
            ports.unplug();
            MessagePump::runFor (10);
            folder.deleteRecursively();
        }

        void connect()
        {
            // One poll opens the link. The test then waits for the virtual controller to finish
            // answering and pumps messages until the device info has reached the component.
            main->timerCallback();
            ASSERT_TRUE (controller.waitUntilIdle (5000));
            ASSERT_TRUE (MessagePump::runUntil ([&] { return main->getDeviceStatus().infoReceived; }, 5000));
        }

        juce::File imageFile (const juce::String& name, size_t size)
        {
            // Builds a valid image with one record more than size needs (size / 1088 + 1), then
            // cuts it to exactly size bytes, so size alone decides the length check. For example,
            // 3 * 1088 = 3264 gives 4 records cut to 3, and 1087 gives 1 record cut to 1087 bytes.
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
            // Waits for the controller to go idle so late requests are counted. Only SysEx
            // messages of at least five bytes whose fourth and fifth bytes are both 0x7F are
            // counted.
            EXPECT_TRUE (controller.waitUntilIdle (5000));
            int count = 0;
            for (const auto& message : controller.getReceivedControlMessages())
                if (message.getSysExDataSize() >= 5 && message.getSysExData()[3] == 0x7F && message.getSysExData()[4] == 0x7F)
                    ++count;
            return count;
        }
    };

    TEST_F (MainComponentFirmware, TheImageIsChosenAndCheckedBeforeTheControllerIsTouched)
    {
        connect();

        struct Case
        {
            const char* name;
            std::function<juce::File()> file;
            const char* message; // nullptr: accepted
        };

        // Only the cancelled case, a default File, shows no message. The others are 0, 1087 and
        // 1089 bytes long or a path never written. No case may send the request or leave an update
        // pending.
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
            // Cleared for each case so index 0 is this case's open dialog. The file is queued
            // first because the dialog is answered from that queue.
            platform.dialogs.asked.clear();
            platform.dialogs.filesToOpen.push_back (c.file());

            main->selectFirmware();

            ASSERT_FALSE (platform.dialogs.asked.empty());
            EXPECT_EQ (platform.dialogs.asked[0].kind, "open");
            EXPECT_EQ (platform.dialogs.asked[0].title, "Select firmware to upload...");
            EXPECT_EQ (platform.dialogs.asked[0].text, "*.img");
            // The messages are joined so that a second message in any case also fails the
            // comparison.
            EXPECT_EQ (platform.dialogs.messages().joinIntoString ("|"), c.message == nullptr ? "" : c.message);
            EXPECT_EQ (updateModeRequests(), 0) << "the controller was not told to restart";
            EXPECT_FALSE (main->isFirmwareUpdatePending());
        }

        // Rejected images must leave the controller's ports plugged in.
        EXPECT_TRUE (ports.isPluggedIn());
    }

    TEST_F (MainComponentFirmware, AGoodImageSendsTheUpdateModeRequestAndWaitsForTheNextPoll)
    {
        connect();
        // 3 * 1088 bytes is a whole number of records, so this image passes the check.
        platform.dialogs.filesToOpen.push_back (imageFile ("good.img", 3 * 1088));

        main->selectFirmware();

        EXPECT_TRUE (platform.dialogs.messages().isEmpty());
        EXPECT_EQ (updateModeRequests(), 1);
        EXPECT_TRUE (main->isFirmwareUpdatePending());

        // A second press while one is pending asks nothing.
        main->selectFirmware();
        EXPECT_EQ (platform.dialogs.asked.size(), 1u);
    }

    TEST_F (MainComponentFirmware, WithoutControllerOrBootloaderThereIsNothingToUpdate)
    {
        // No connect: the ports are gone before any poll and the bootloader was never entered, so
        // nothing can be updated.
        ports.unplug();
        platform.dialogs.filesToOpen.push_back (imageFile ("good.img", 1088));

        main->selectFirmware();

        EXPECT_EQ (platform.dialogs.messages(), juce::StringArray ("The controller is not connected. Connect it and try again."));
        EXPECT_FALSE (main->isFirmwareUpdatePending());
    }

    TEST_F (MainComponentFirmware, WhileTheBootloaderIsPresentThePollShowsUpdateModeAndUpdateNeedsNoRequest)
    {
        connect();
        // Clears earlier traffic so updateModeRequests counts only what is sent after the
        // bootloader is entered.
        controller.clearReceived();
        bootloader.enter();   // as after a cancelled or failed update
        ASSERT_TRUE (MessagePump::runUntil ([&] { return bootloader.isPresent(); }, 5000));

        // A single poll with the bootloader present must show update mode, close the control
        // output and show both the leave and update buttons.
        main->timerCallback();

        EXPECT_EQ (main->getMonitor().getStatusText(), "Update mode");
        EXPECT_FALSE (main->getMidi().isControlOutputOpen());
        EXPECT_TRUE (main->getFirmwareInfo().leaveButton.isVisible());
        EXPECT_TRUE (main->getFirmwareInfo().updateButton.isVisible());

        platform.dialogs.filesToOpen.push_back (imageFile ("good.img", 1088));
        main->selectFirmware();
        EXPECT_TRUE (main->isFirmwareUpdatePending());
        EXPECT_EQ (updateModeRequests(), 0) << "the bootloader is there already";
    }

    TEST_F (MainComponentFirmware, WhenTheControllerIsBackFromTheBootloaderThePortsOpenAgain)
    {
        connect();
        bootloader.enter();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return bootloader.isPresent(); }, 5000));
        main->timerCallback();
        main->timerCallback();
        ASSERT_EQ (main->getMonitor().getStatusText(), "Update mode");

        // Restarted with nothing written: back with its current firmware.
        {
            juce::String error;
            // Opens the bootloader device as an update tool would and sends the restart command.
            // The scope closes the device before the wait that follows.
            auto device = bootloader.open (VirtualBootloader::devicePath(), error);
            ASSERT_NE (device, nullptr);
            const auto restart = BootloaderReport::restartCommand();
            ASSERT_EQ (device->write (restart.data(), restart.size()), 1089);
        }
        // The controller's ports come back only after the restart, so the test waits for them
        // before the next poll.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ports.isPluggedIn(); }, 5000));

        // One poll after the return must reconnect and hide the leave button.
        main->timerCallback();
        EXPECT_TRUE (main->getDeviceStatus().isConnected());
        EXPECT_EQ (main->getMonitor().getStatusText(), "Connected");
        EXPECT_FALSE (main->getFirmwareInfo().leaveButton.isVisible());
    }
}
