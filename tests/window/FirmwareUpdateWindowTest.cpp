/*
 * Tests the firmware update flow with the main component in a real window, against a virtual
 * controller, ports and bootloader joined through TestPlatform. SetUp wires the devices, opens the
 * window and waits until the controller's version is shown, and TearDown takes everything down in
 * reverse. Each test queues an image file written by writeImage for the scripted open dialog,
 * clicks buttons with real xdotool pointer events, and then pumps messages until the dialogs
 * report a message beginning with the expected text, found with told. Fault plans on the
 * bootloader choose which failure path a test follows.
 */
#include "app/MainComponent.h"
#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualFirmwareImage.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "firmware/FirmwareProgressWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"
#include "tests/window/OwnDisplay.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
    // The main component in a real window on a private display, against the
    // virtual controller and bootloader: the firmware task runs behind its real
    // progress window. Files come from the scripted dialogs; clicks are real
    // X events at the buttons' places on screen.
    struct FirmwareUpdateWindow : public ::testing::Test
    {
        // When no display is given, SetUp and TearDown do nothing; each test first calls
        // OwnDisplay::runCurrentTestInChild and returns when it reports true, before main is
        // touched.
        juce::String display { OwnDisplay::given() };
        VirtualController controller;
        VirtualMidiPortSystem ports;
        VirtualBootloader bootloader;
        TestPlatform platform { ports, bootloader };
        std::unique_ptr<juce::DocumentWindow> window;
        // Owned by the window through setContentOwned; the pointer stays valid only until
        // window.reset() in TearDown.
        MainComponent* main = nullptr;
        // Used only for its name: SetUp makes a directory there and TearDown deletes it with its
        // contents.
        juce::TemporaryFile folderName;

        void SetUp() override
        {
            if (display.isEmpty())
                return;

            // As JUCE does in an application (not in a test process): an X error
            // about a property a window manager would define is not fatal.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

            ASSERT_TRUE (folderName.getFile().createDirectory().wasOk());
            // The controller is plugged in before the bootloader is attached to it and to the
            // ports.
            ports.plugIn (controller);
            bootloader.attach (controller, ports);
            bootloader.setEntryDelay (400);
            bootloader.setReturnDelay (400);

            window = std::make_unique<juce::DocumentWindow> ("Quorvelium", juce::Colours::black, juce::DocumentWindow::allButtons);
            window->setUsingNativeTitleBar (true);
            main = new MainComponent (platform);
            // The second argument lets the window resize itself to the component's size.
            window->setContentOwned (main, true);
            window->setTopLeftPosition (20, 20);
            window->setVisible (true);

            // Up to 15 seconds for the connection, so every test starts with the controller
            // connected and on firmware 1.4.2.
            ASSERT_TRUE (MessagePump::runUntil ([&] { return main->getFirmwareInfo().getVersionText() == "Firmware 1.4.2"; }, 15000));
        }

        void TearDown() override
        {
            if (display.isEmpty())
                return;

            // The window and component go first, while the bootloader and ports are still
            // attached; a short pump then runs pending messages before the folder is deleted.
            window.reset();
            bootloader.detach();
            ports.unplug();
            MessagePump::runFor (20);
            folderName.getFile().deleteRecursively();
        }

        juce::File writeImage (const juce::String& name, int records, int damagedRecord = -1)
        {
            // Builds an image for version 1.5.0 with the given number of records.
            auto bytes = VirtualFirmwareImage::build ("1.5.0", (std::uint32_t) records);
            if (damagedRecord >= 0)
                bytes[(size_t) damagedRecord * 1088 + 40] ^= 0x01;
            const auto file = folderName.getFile().getChildFile (name);
            // EXPECT, since an ASSERT cannot be used in a function that returns a value.
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            return file;
        }

        void clickOn (juce::Component& component)
        {
            // The component must be showing, or its screen bounds would not be a place that can be
            // clicked.
            ASSERT_TRUE (component.isShowing()) << component.getName();
            const auto centre = component.getScreenBounds().getCentre();
            // --sync waits until the pointer is at the centre before clicking.
            const auto command = "xdotool mousemove --sync " + juce::String (centre.x) + " " + juce::String (centre.y) + " click 1";
            ASSERT_EQ (WindowTestSupport::runOnDisplay (display, command).first, 0);
        }

        juce::AlertWindow* progressWindow()
        {
            auto* shown = main->getSession().getFirmwareUpdate().getProgressWindow();
            // Null while there is no progress window or its alert window is not showing.
            return shown != nullptr && shown->getAlertWindow()->isShowing() ? shown->getAlertWindow() : nullptr;
        }

        bool told (const juce::String& start)
        {
            // Matches by prefix over every message the scripted dialogs have shown so far.
            for (const auto& message : platform.dialogs.messages())
                if (message.startsWith (start))
                    return true;
            return false;
        }
    };

    TEST_F (FirmwareUpdateWindow, UpdateShowsWaitingThenWritingThenTheNewVersion)
    {
        if (OwnDisplay::runCurrentTestInChild())
            return;

        // The scripted open dialog hands out this file when the update button asks for one.
        platform.dialogs.filesToOpen.push_back (writeImage ("new.img", 600));
        clickOn (main->getFirmwareInfo().updateButton);

        // The next poll starts the task: first the bar without a level, while waiting.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return progressWindow() != nullptr && main->getSession().getFirmwareUpdate().getTask()->getProgress() < 0.0; }, 10000));
        EXPECT_EQ (progressWindow()->getName(), "Updating firmware");
        EXPECT_EQ (main->getMonitor().getStatusText(), "Update mode");

        // Then a filling bar while the records go out.
        ASSERT_TRUE (MessagePump::runUntil ([&] { auto* u = main->getSession().getFirmwareUpdate().getTask(); return u != nullptr && u->getProgress() > 0.1; }, 15000));

        ASSERT_TRUE (MessagePump::runUntil ([&] { return told ("Firmware updated to 1.5.0."); }, 30000))
            << platform.dialogs.messages().joinIntoString ("\n");
        EXPECT_EQ (main->getMonitor().getStatusText(), "Connected");
        EXPECT_EQ (main->getFirmwareInfo().getVersionText(), "Firmware 1.5.0");
        // The bootloader must be closed again, and the success message must be the only message.
        EXPECT_EQ (bootloader.getNumOpenDevices(), 0);
        EXPECT_EQ (platform.dialogs.messages().size(), 1);
    }

    TEST_F (FirmwareUpdateWindow, ARefusedRecordIsNamedAndLeaveUpdateModeRecovers)
    {
        if (OwnDisplay::runCurrentTestInChild())
            return;

        // 200 records, with one byte of record 120 changed.
        platform.dialogs.filesToOpen.push_back (writeImage ("damaged.img", 200, 120));
        clickOn (main->getFirmwareInfo().updateButton);

        ASSERT_TRUE (MessagePump::runUntil ([&] { return told ("Record 121 of 200 could not be written: Broken pipe."); }, 30000))
            << platform.dialogs.messages().joinIntoString ("\n");
        // The first message must also say that the controller stays in update mode.
        EXPECT_TRUE (platform.dialogs.messages()[0].contains ("stays in update mode"));
        // A refused record must not make the bootloader restart.
        EXPECT_EQ (bootloader.getNumRestarts(), 0);
        EXPECT_EQ (bootloader.getNumOpenDevices(), 0);

        // The leave button shows up only once the failure has been handled.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return main->getFirmwareInfo().leaveButton.isShowing(); }, 5000));
        EXPECT_EQ (main->getMonitor().getStatusText(), "Update mode");

        clickOn (main->getFirmwareInfo().leaveButton);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return told ("The controller left update mode and runs firmware 1.4.2."); }, 30000))
            << platform.dialogs.messages().joinIntoString ("\n");
        EXPECT_EQ (main->getMonitor().getStatusText(), "Connected");
        // After recovery the leave button is hidden again.
        EXPECT_FALSE (main->getFirmwareInfo().leaveButton.isVisible());
    }

    TEST_F (FirmwareUpdateWindow, CancelEndsTheWaitForABootloaderThatNeverComes)
    {
        if (OwnDisplay::runCurrentTestInChild())
            return;

        BootloaderFaultPlan gone;
        // The bootloader never appears, so the task waits until Cancel is pressed.
        gone.neverAppears = true;
        bootloader.setFaults (gone);
        platform.dialogs.filesToOpen.push_back (writeImage ("new.img", 10));
        clickOn (main->getFirmwareInfo().updateButton);

        ASSERT_TRUE (MessagePump::runUntil ([&] { return progressWindow() != nullptr; }, 10000));
        juce::TextButton* cancel = nullptr;
        // Looks for the Cancel button among the alert window's child text buttons; if there are
        // several, the last one wins.
        for (auto* child : progressWindow()->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Cancel")
                cancel = button;
        ASSERT_NE (cancel, nullptr);
        clickOn (*cancel);

        ASSERT_TRUE (MessagePump::runUntil ([&] { return told ("The update was cancelled before anything was written"); }, 10000))
            << platform.dialogs.messages().joinIntoString ("\n");
        EXPECT_FALSE (main->getSession().getFirmwareUpdate().isTaskRunning());
        // Nothing was written before the cancel.
        EXPECT_EQ (bootloader.getNumWrites(), 0);
    }

    TEST_F (FirmwareUpdateWindow, ABootloaderThatCannotBeOpenedIsExplained)
    {
        if (OwnDisplay::runCurrentTestInChild())
            return;

        BootloaderFaultPlan noAccess;
        // The bootloader appears but refuses to be opened.
        noAccess.openRefused = true;
        bootloader.setFaults (noAccess);
        // A backslash ends this name: only the platform's separator splits the path,
        // so the update still starts.
        platform.dialogs.filesToOpen.push_back (writeImage ("firmware\\", 10));
        clickOn (main->getFirmwareInfo().updateButton);

        ASSERT_TRUE (MessagePump::runUntil ([&] { return told ("The controller is in update mode, but its bootloader could not be opened"); }, 15000))
            << platform.dialogs.messages().joinIntoString ("\n");
        // The message also names the error text and tells the user about a udev rule.
        EXPECT_TRUE (platform.dialogs.messages()[0].contains ("Permission denied"));
        EXPECT_TRUE (platform.dialogs.messages()[0].contains ("udev rule"));
        EXPECT_EQ (bootloader.getNumWrites(), 0);
    }
}
