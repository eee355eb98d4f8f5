#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualFirmwareImage.h"
#include "firmware/BootloaderReport.h"
#include "firmware/FirmwareUpdateFlow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedUserDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace
{
    // The app around the flow: a MIDI link that is up or down, where the
    // update-mode request restarts the controller into the virtual bootloader,
    // and dialogs the test answers.
    struct ScriptedHost : public FirmwareUpdateFlow::Host
    {
        explicit ScriptedHost (VirtualBootloader& bootloaderToUse) : bootloader (bootloaderToUse) {}

        bool canSend() const override { return connected; }
        void requestUpdateMode() override
        {
            ++updateModeRequests;
            connected = false;
            bootloader.enter();
        }
        void firmwareTaskStarting() override { ++tasksStarted; }

        juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns) override
        {
            return dialogs.chooseFileToOpen (title, patterns);
        }
        void showMessage (const juce::String& title, const juce::String& text) override
        {
            dialogs.showMessage (title, text);
        }
        bool ask (const juce::String& title, const juce::String& text,
                  const juce::String& acceptText, const juce::String& declineText) override
        {
            const auto answer = dialogs.ask (title, text, acceptText, declineText);
            if (auto meanwhile = std::exchange (whileAsking, nullptr))
                meanwhile();
            return answer;
        }

        VirtualBootloader& bootloader;
        ScriptedUserDialogs dialogs;
        bool connected = true;
        int updateModeRequests = 0;
        int tasksStarted = 0;
        std::function<void()> whileAsking; // once, as if the user did more while the question is open
    };

    // One flow with everything it works with, its tasks without a window.
    struct Rig
    {
        VirtualBootloader bootloader;
        hid::HidLayer layer { bootloader };
        BootloaderOwnership ownership;
        ScriptedHost host { bootloader };
        FirmwareUpdateFlow flow { host, layer, ownership };

        Rig()
        {
            flow.showProgressWindow = false;
            bootloader.setEntryDelay (20);
            bootloader.setReportInterval (0);
        }

        void choose (const juce::File& file)
        {
            host.dialogs.filesToOpen.push_back (file);
            flow.selectImage();
        }

        // The task's end is told on the message thread, as the window's would be.
        bool waitForTheTask()
        {
            return MessagePump::runUntil ([&] { return ! flow.isTaskRunning(); }, 10000);
        }
    };

    struct FirmwareFlow : public ::testing::Test
    {
        juce::TemporaryFile folderName;

        void SetUp() override    { ASSERT_TRUE (folderName.getFile().createDirectory().wasOk()); }
        void TearDown() override { folderName.getFile().deleteRecursively(); }

        juce::File imageFile (const juce::String& name, int records, int damagedRecord = -1)
        {
            auto bytes = VirtualFirmwareImage::build ("1.5.0", (std::uint32_t) records);
            if (damagedRecord >= 0)
                bytes[(size_t) damagedRecord * BootloaderReport::recordSize + 40] ^= 0x01;
            const auto file = folderName.getFile().getChildFile (name);
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
            return file;
        }
    };

    // A failed task is told as soon as it ends; a successful one only once the
    // controller has reported its version again, and once.
    TEST_F (FirmwareFlow, WhatTheUserIsToldWhenATaskEnds)
    {
        struct Case
        {
            const char* name;
            bool fromUpdateMode;  // else the controller is connected and restarts into its bootloader
            bool leaveOnly;
            int damagedRecord;
            const char* toldAtTheEnd; // nullptr: nothing
            const char* versionBack;  // what the controller reports when back
            const char* toldWhenBack; // nullptr: nothing
            int restarts;
        };

        const Case cases[] = {
            { "image written", false, false, -1, nullptr, "1.5.0", "Firmware updated to 1.5.0.", 1 },
            { "image written in update mode", true, false, -1, nullptr, "1.5.0", "Firmware updated to 1.5.0.", 1 },
            { "damaged record", false, false, 2,
              "Record 3 of 4 could not be written: Broken pipe. The update was stopped.\n\n"
              "The controller stays in update mode: press \"Update\" to try again.",
              "1.4.2", nullptr, 0 },
            { "left update mode", true, true, -1, nullptr, "1.4.2", "The controller left update mode and runs firmware 1.4.2.", 1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            Rig rig;

            if (c.fromUpdateMode)
            {
                rig.bootloader.appearNow();
                rig.host.connected = false;
            }

            if (c.leaveOnly)
            {
                rig.flow.leaveUpdateMode();
            }
            else
            {
                rig.choose (imageFile ("new.img", 4, c.damagedRecord));
                ASSERT_TRUE (rig.flow.isUpdatePending());
                EXPECT_EQ (rig.host.updateModeRequests, c.fromUpdateMode ? 0 : 1);
                EXPECT_EQ (rig.host.tasksStarted, 0) << "not before the next poll";
                rig.flow.startPendingUpdate();
            }

            EXPECT_EQ (rig.host.tasksStarted, 1);
            ASSERT_TRUE (rig.waitForTheTask());
            MessagePump::runFor (30);

            EXPECT_EQ (rig.host.dialogs.messages().joinIntoString ("|"), c.toldAtTheEnd == nullptr ? "" : c.toldAtTheEnd);
            EXPECT_EQ (rig.bootloader.getNumRestarts(), c.restarts);
            EXPECT_EQ (rig.bootloader.getNumOpenDevices(), 0);

            // Polls while the controller is still on its way back, then once it has reported.
            rig.flow.checkReturn (false, {}, false);
            rig.flow.checkReturn (true, c.versionBack, false);
            rig.flow.checkReturn (true, c.versionBack, false);
            MessagePump::runFor (30);

            auto expected = rig.host.dialogs.messages();
            expected.removeRange (0, c.toldAtTheEnd == nullptr ? 0 : 1);
            EXPECT_EQ (expected.joinIntoString ("|"), c.toldWhenBack == nullptr ? "" : c.toldWhenBack);
            for (const auto& question : rig.host.dialogs.asked)
                EXPECT_TRUE (question.kind != "message" || question.title == "Firmware update") << question.title;
        }
    }

    // A file that is not firmware is told about, and neither the controller nor a
    // bootloader that is there already hears anything of it.
    TEST_F (FirmwareFlow, AFileThatIsNotFirmwareReachesNoDevice)
    {
        for (const bool inUpdateMode : { false, true })
        {
            SCOPED_TRACE (inUpdateMode ? "in update mode" : "connected");
            Rig rig;
            if (inUpdateMode)
                rig.bootloader.appearNow();

            // A whole image but for its last byte.
            const auto bytes = VirtualFirmwareImage::build ("1.5.0", 2);
            const auto file = folderName.getFile().getChildFile ("short.img");
            ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size() - 1));

            rig.choose (file);
            rig.flow.startPendingUpdate();
            MessagePump::runFor (30);

            EXPECT_EQ (rig.host.dialogs.messages(),
                       juce::StringArray ("\"short.img\" cannot be used as firmware. The file is 2175 bytes long, "
                                          "which is not a whole number of 1088-byte records."));
            EXPECT_FALSE (rig.flow.isUpdatePending());
            EXPECT_EQ (rig.host.updateModeRequests, 0);
            EXPECT_EQ (rig.host.tasksStarted, 0);
            EXPECT_EQ (rig.bootloader.getNumOpenDevices(), 0);
            EXPECT_EQ (rig.bootloader.getNumWrites(), 0);
        }
    }

    // While an image is on its way (chosen, or being written) quitting asks
    // first, and the panel's buttons start nothing more; only the restart
    // command alone lets the app quit unasked.
    TEST_F (FirmwareFlow, WhileATaskIsUnderWayQuittingAsksAndNothingMoreStarts)
    {
        struct Case
        {
            const char* name;
            std::function<void (Rig&)> reach;
            bool busy;        // the panel's buttons start nothing
            bool asksToQuit;
        };

        const auto pending = [&] (Rig& rig)
        {
            BootloaderFaultPlan faults;
            faults.neverAppears = true;
            rig.bootloader.setFaults (faults);
            rig.choose (imageFile ("new.img", 4));
        };

        const Case cases[] = {
            { "nothing under way", [] (Rig&) {}, false, false },
            { "image chosen", pending, true, true },
            { "image task", [&] (Rig& rig) { pending (rig); rig.flow.startPendingUpdate(); }, true, true },
            { "restart task", [] (Rig& rig) { rig.bootloader.appearNow(); rig.flow.leaveUpdateMode(); }, true, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            Rig rig;
            c.reach (rig);
            const auto tasks = rig.host.tasksStarted;
            const auto questions = rig.host.dialogs.asked.size();

            // The user answers "Cancel"; a second close request comes meanwhile.
            std::optional<bool> secondAnswer;
            rig.host.whileAsking = [&] { secondAnswer = rig.flow.mayQuit(); };
            EXPECT_EQ (rig.flow.mayQuit(), ! c.asksToQuit);
            EXPECT_EQ (rig.host.dialogs.asked.size(), questions + (c.asksToQuit ? 1 : 0)) << "asked once";
            if (c.asksToQuit)
            {
                EXPECT_EQ (rig.host.dialogs.asked.back().text, FirmwareUpdateFlow::quitDuringUpdateText);
                EXPECT_EQ (secondAnswer, std::optional<bool> (false));
            }

            if (c.busy)
            {
                const auto asked = rig.host.dialogs.asked.size();
                rig.flow.leaveUpdateMode();
                rig.host.dialogs.filesToOpen.push_back (imageFile ("other.img", 2));
                rig.flow.selectImage();
                EXPECT_EQ (rig.host.tasksStarted, tasks);
                EXPECT_EQ (rig.host.dialogs.asked.size(), asked) << "no file chooser";
            }
        }
    }

    // Closing the app ends a task wherever it is, at once and without a word.
    TEST_F (FirmwareFlow, StoppingEndsATaskWithoutAWord)
    {
        struct Case
        {
            const char* name;
            bool bootloaderAppears;
        };

        for (const auto& c : { Case { "waiting for the bootloader", false }, Case { "writing", true } })
        {
            SCOPED_TRACE (c.name);
            Rig rig;
            BootloaderFaultPlan faults;
            faults.neverAppears = ! c.bootloaderAppears;
            faults.writeDelayMs = 20;
            rig.bootloader.setFaults (faults);
            rig.choose (imageFile ("new.img", 200));
            rig.flow.startPendingUpdate();
            if (c.bootloaderAppears)
            {
                ASSERT_TRUE (MessagePump::runUntil ([&] { return rig.bootloader.getNumRecordsTaken() > 2; }, 10000));
            }

            const auto start = juce::Time::getMillisecondCounter();
            rig.flow.stop();
            EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
            EXPECT_FALSE (rig.flow.isTaskRunning());
            MessagePump::runFor (50);

            EXPECT_TRUE (rig.host.dialogs.messages().isEmpty());
            EXPECT_EQ (rig.bootloader.getNumRestarts(), 0);
            EXPECT_EQ (rig.bootloader.getNumOpenDevices(), 0);
            EXPECT_LT (rig.bootloader.getNumRecordsTaken(), 200);
        }
    }
}
