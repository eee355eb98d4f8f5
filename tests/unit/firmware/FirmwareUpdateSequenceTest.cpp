/*
 * Runs FirmwareUpdateSequence against a scripted HID system and a fake environment that share one
 * millisecond clock, so every pause the sequence takes advances time at once and the tests can
 * assert exact timings. Each test queues write results, device listings and cancel conditions,
 * calls writeImage or leaveUpdateMode, and then checks the outcome kind and message, the reports
 * written with their times, the recorded sleeps, the progress values and status texts, and that no
 * device is left open. The last tests check how hid::Connection turns write results into results
 * and how hid::HidLayer opens and closes devices.
 */
#include "firmware/BootloaderReport.h"
#include "firmware/FirmwareUpdateSequence.h"
#include "tests/support/FakeFirmwareEnvironment.h"
#include "tests/support/ScriptedHidSystem.h"
#include "tests/support/WriteResultCase.h"

#include <gtest/gtest.h>

namespace
{
    using Kind = FirmwareUpdateOutcome::Kind;
    constexpr int recordSize = (int) BootloaderReport::recordSize;

    // Builds the device record that the scripted system lists as the bootloader; only its path
    // differs between uses.
    hid::DeviceInfo bootloaderAt (const juce::String& path)
    {
        hid::DeviceInfo info;
        info.path = path;
        info.vendorId = 0x16C0;
        info.productId = 0x0478;
        return info;
    }

    // Records whose bytes all carry their index, so order and content show in the reports.
    FirmwareImage imageOf (int numRecords)
    {
        // Filling each record with index + 1 keeps every record non-zero, so each written report
        // shows which record it carried.
        juce::MemoryBlock bytes ((size_t) (numRecords * recordSize));
        for (int i = 0; i < numRecords; ++i)
            std::memset (static_cast<char*> (bytes.getData()) + i * recordSize, i + 1, (size_t) recordSize);
        FirmwareImage image;
        EXPECT_TRUE (FirmwareImage::fromData (bytes, image).wasOk());
        return image;
    }

    // A write counts as a restart only if it is a full-size report that BootloaderReport
    // recognises as the restart command.
    bool isRestart (const ScriptedHidSystem::Written& w)
    {
        return w.report.size() == BootloaderReport::reportSize && BootloaderReport::isRestartCommand (w.report.data());
    }

    struct FirmwareSequence : public ::testing::Test
    {
        FakeFirmwareEnvironment environment;
        // The HID system reads the environment's clock, so every sleep the sequence takes shows up
        // as a later write time.
        ScriptedHidSystem system { environment.time };
        hid::HidLayer layer { system };
        FirmwareUpdateSequence sequence { layer, environment };
        // Holds the clock value at SetUp; the tests measure all times from it.
        juce::uint32 start = 0;

        void SetUp() override
        {
            // One bootloader is listed from the start, unless a test sets listedFrom or clears the
            // list.
            system.devices.add (bootloaderAt ("/dev/hidraw7"));
            start = environment.time;
        }

        // Each queued result is used by one write, in order; writes beyond the queue are accepted,
        // as the first test shows with nothing queued.
        void refuse (int times, const juce::String& error = "Broken pipe")
        {
            for (int i = 0; i < times; ++i)
                system.writeResults.push_back ({ -1, error });
        }

        void accept (int times)
        {
            for (int i = 0; i < times; ++i)
                system.writeResults.push_back ({ (int) BootloaderReport::reportSize, {} });
        }

        // After any failure the device must be closed, the layer disconnected and no restart
        // command sent, so the controller stays in update mode.
        void expectNothingOpenAndNoRestart()
        {
            EXPECT_EQ (system.openDevices(), 0);
            EXPECT_FALSE (layer.isConnected());
            for (const auto& w : system.written)
                EXPECT_FALSE (isRestart (w));
        }
    };

    TEST_F (FirmwareSequence, WholeRecordsGoOutInOrderThenTheRestartCommand)
    {
        const auto outcome = sequence.writeImage (imageOf (3));

        EXPECT_EQ (outcome.kind, Kind::written);
        ASSERT_EQ (system.written.size(), 4u);

        for (int i = 0; i < 3; ++i)
        {
            const auto& report = system.written[(size_t) i].report;
            ASSERT_EQ (report.size(), BootloaderReport::reportSize);
            // Byte 0 is the report number and is always 0; the record fills the remaining bytes.
            EXPECT_EQ (report[0], 0) << "report number";
            EXPECT_TRUE (std::all_of (report.begin() + 1, report.end(), [i] (juce::uint8 b) { return b == i + 1; })) << "record " << i;
        }

        const auto& restart = system.written[3].report;
        EXPECT_EQ (restart[0], 0);
        // The restart command is three 0xFF bytes after the report number, followed only by zeros.
        EXPECT_EQ (restart[1], 0xFF);
        EXPECT_EQ (restart[2], 0xFF);
        EXPECT_EQ (restart[3], 0xFF);
        EXPECT_TRUE (std::all_of (restart.begin() + 4, restart.end(), [] (juce::uint8 b) { return b == 0; }));

        // Waiting bar, then the share written before each record: the last is (n - 1) / n.
        ASSERT_EQ (environment.progress.size(), 4u);
        // A negative value shows an indefinite bar while waiting; after that, the progress before
        // record i is i / 3, so 1.0 is never reported here.
        EXPECT_LT (environment.progress[0], 0.0);
        EXPECT_DOUBLE_EQ (environment.progress[1], 0.0);
        EXPECT_DOUBLE_EQ (environment.progress[2], 1.0 / 3.0);
        EXPECT_DOUBLE_EQ (environment.progress[3], 2.0 / 3.0);

        // First check after 525 ms; no pause between accepted records; 25 ms before the restart.
        EXPECT_EQ (environment.sleeps, (std::vector<int> { 525, 25 }));
        // Accepted writes take no clock time in this script, so records 0 and 2 share one
        // timestamp and only the 25 ms pause comes before the restart.
        EXPECT_EQ (system.written[0].time, start + 525);
        EXPECT_EQ (system.written[2].time, start + 525);
        EXPECT_EQ (system.written[3].time, start + 550);

        EXPECT_EQ (system.blockingCalls, 1);
        EXPECT_EQ (system.openDevices(), 0) << "closed after the update";
    }

    TEST_F (FirmwareSequence, ARecordRefusedTwiceIsWrittenAfterTwoPausesAndTheNextFollowsAtOnce)
    {
        accept (1);
        system.writeResults.push_back ({ -1, "Broken pipe" });
        // A result of 0 bytes written counts as a refusal, just as -1 does.
        system.writeResults.push_back ({ 0, {} });
        accept (2);

        const auto outcome = sequence.writeImage (imageOf (3));

        EXPECT_EQ (outcome.kind, Kind::written);
        ASSERT_EQ (system.written.size(), 6u);   // 1 + 3 attempts + 1 + restart
        const auto t = system.written[1].time;
        // Each retry of the same record follows a 25 ms pause: the attempts fall at t, t + 25 and
        // t + 50.
        EXPECT_EQ (system.written[2].time, t + 25);
        EXPECT_EQ (system.written[3].time, t + 50);
        EXPECT_EQ (system.written[3].report, system.written[1].report) << "the same record again";
        EXPECT_EQ (system.written[4].time, t + 50) << "the next record at once";
        EXPECT_EQ (environment.sleeps, (std::vector<int> { 525, 25, 25, 25 }));
    }

    TEST_F (FirmwareSequence, ChecksForTheBootloaderEvery525MsUntilItAppears)
    {
        // The bootloader is not listed at the checks at 525 and 1050 but is listed at 1575, after
        // which one more listing finds the device to open.
        system.listedFrom = start + 1100;

        const auto outcome = sequence.writeImage (imageOf (1));

        EXPECT_EQ (outcome.kind, Kind::written);
        EXPECT_EQ (environment.sleeps, (std::vector<int> { 525, 525, 525, 25 }));
        EXPECT_EQ (system.enumerations, 4) << "three checks and one look-up";
        EXPECT_EQ (system.written.front().time, start + 1575);
    }

    TEST_F (FirmwareSequence, UsesTheFirstDeviceTheSystemLists)
    {
        system.devices.add (bootloaderAt ("/dev/hidraw9"));

        sequence.writeImage (imageOf (2));

        // The second listed path is never opened.
        EXPECT_EQ (system.opened, juce::StringArray ("/dev/hidraw7"));
        for (const auto& w : system.written)
            EXPECT_EQ (w.path, "/dev/hidraw7");
    }

    TEST_F (FirmwareSequence, GivesUpWaitingAfterTheTimeLimitWithoutTouchingTheDevice)
    {
        system.listedFrom = start + 60000;

        const auto outcome = sequence.writeImage (imageOf (2));

        EXPECT_EQ (outcome.kind, Kind::bootloaderNotFound);
        EXPECT_TRUE (outcome.message.startsWith ("The controller did not enter update mode.")) << outcome.message;
        // The wait ends at the first check at or past 30000 ms, so it may overrun by less than one
        // 525 ms interval.
        EXPECT_GE (environment.time - start, 30000u);
        EXPECT_LT (environment.time - start, 30525u);
        EXPECT_TRUE (system.opened.isEmpty());
        EXPECT_TRUE (system.written.empty());
    }

    TEST_F (FirmwareSequence, CancelWhileWaitingWritesNothing)
    {
        system.listedFrom = start + 60000;
        // With checks every 525 ms, cancel becomes true at 2000 ms and must end the wait within
        // one more interval, before 2600.
        environment.cancelWhen = [&] { return environment.time - start >= 2000; };

        const auto outcome = sequence.writeImage (imageOf (2));

        EXPECT_EQ (outcome.kind, Kind::cancelledWhileWaiting);
        EXPECT_LT (environment.time - start, 2600u);
        EXPECT_TRUE (system.opened.isEmpty());
        EXPECT_TRUE (system.written.empty());
    }

    TEST_F (FirmwareSequence, ARecordStillRefusedWhenItsWindowEndsStopsTheUpdateWithoutRestart)
    {
        accept (2);
        // Records 0 and 1 are accepted; record 2 is refused from then on and is reported one-based
        // as record 3 of 4.
        refuse (100, "Broken pipe");

        const auto outcome = sequence.writeImage (imageOf (4));

        EXPECT_EQ (outcome.kind, Kind::recordRefused);
        EXPECT_EQ (outcome.failedRecord, 2);
        EXPECT_TRUE (outcome.message.startsWith ("Record 3 of 4 could not be written: Broken pipe.")) << outcome.message;
        EXPECT_TRUE (outcome.message.contains ("stays in update mode")) << outcome.message;
        EXPECT_TRUE (outcome.message.contains ("\"Update\"")) << outcome.message;

        // Attempts every 25 ms within the 1000 ms window, then nothing more: no gap, no restart.
        ASSERT_EQ (system.written.size(), 2u + 40u);
        // Attempts at 0, 25, ..., 975 ms after the first give 40 writes; an attempt at 1000 would
        // fall outside the window.
        EXPECT_EQ (system.written.back().time - system.written[2].time, 975u);
        expectNothingOpenAndNoRestart();
    }

    TEST_F (FirmwareSequence, AFailedWriteThatOutlastsTheWindowIsNotRepeated)
    {
        // A refusal that carries 1200 as its third value, longer than the 1000 ms record window;
        // the record is not tried a second time.
        system.writeResults.push_back ({ -1, "Connection timed out", 1200 });

        const auto outcome = sequence.writeImage (imageOf (2));

        EXPECT_EQ (outcome.kind, Kind::recordRefused);
        EXPECT_EQ (outcome.failedRecord, 0);
        EXPECT_EQ (system.written.size(), 1u);
        expectNothingOpenAndNoRestart();
    }

    TEST_F (FirmwareSequence, ASlowWriteThatSucceedsGoesOn)
    {
        // A success that carries 1500 as its third value is still accepted: the window limits
        // retries, not how long one accepted write takes.
        system.writeResults.push_back ({ (int) BootloaderReport::reportSize, {}, 1500 });

        EXPECT_EQ (sequence.writeImage (imageOf (2)).kind, Kind::written);
        EXPECT_EQ (system.written.size(), 3u);
    }

    TEST_F (FirmwareSequence, ABootloaderThatVanishesMidImageIsReportedAsGone)
    {
        // The bootloader drops out of the listing after three writes, so the refusal of record 3
        // is told as a lost device rather than a refused record.
        system.listedUntilWrites = 3;
        accept (3);
        refuse (100, "No such device");

        const auto outcome = sequence.writeImage (imageOf (6));

        EXPECT_EQ (outcome.kind, Kind::deviceLost);
        // failedRecord is zero-based, so 3 is told to the user as record 4 of 6.
        EXPECT_EQ (outcome.failedRecord, 3);
        EXPECT_TRUE (outcome.message.contains ("disconnected while record 4 of 6")) << outcome.message;
        EXPECT_TRUE (outcome.message.contains ("No such device")) << outcome.message;
        expectNothingOpenAndNoRestart();
    }

    TEST_F (FirmwareSequence, ABootloaderThatCannotBeOpenedSaysWhy)
    {
        // The open error text must reach the user, and on Linux the message also points to a udev
        // rule.
        system.openError = "Failed to open a device with path '/dev/hidraw7': Permission denied";

        const auto outcome = sequence.writeImage (imageOf (2));

        EXPECT_EQ (outcome.kind, Kind::cannotOpen);
        EXPECT_TRUE (outcome.message.contains ("Permission denied")) << outcome.message;
       #if JUCE_LINUX
        EXPECT_TRUE (outcome.message.contains ("udev rule")) << outcome.message;
       #endif
        EXPECT_TRUE (system.written.empty());
        EXPECT_FALSE (layer.isConnected());
    }

    TEST_F (FirmwareSequence, CancelWhileWritingStopsBeforeTheNextRecordWithoutRestart)
    {
        // Cancel is checked before each record: two records are written, and record 2 is the one
        // never sent.
        environment.cancelWhen = [&] { return system.written.size() >= 2; };

        const auto outcome = sequence.writeImage (imageOf (5));

        EXPECT_EQ (outcome.kind, Kind::cancelledWhileWriting);
        EXPECT_EQ (outcome.failedRecord, 2);
        EXPECT_EQ (system.written.size(), 2u);
        expectNothingOpenAndNoRestart();
    }

    TEST_F (FirmwareSequence, TheRecordWindowHoldsAcrossTheWrapOfTheMillisecondCounter)
    {
        // The clock starts 600 ms before the counter wraps, so the first check at +525 and the
        // 1000 ms window cross zero, and unsigned subtraction must still give 40 attempts.
        environment.time = 0xFFFFFFFFu - 600;
        refuse (100);

        const auto outcome = sequence.writeImage (imageOf (1));

        EXPECT_EQ (outcome.kind, Kind::recordRefused);
        EXPECT_EQ (system.written.size(), 40u);
    }

    TEST_F (FirmwareSequence, RestartCommandOutcomes)
    {
        struct Case
        {
            const char* name;
            bool stillListedAfterwards;
            Kind expected;
        };

        // A refused restart counts only if the bootloader is still there afterwards.
        for (const auto& c : { Case { "refused and still there", true, Kind::restartRefused },
                               Case { "error but restarted anyway", false, Kind::written } })
        {
            SCOPED_TRACE (c.name);
            FakeFirmwareEnvironment env;
            ScriptedHidSystem hidSystem { env.time };
            hidSystem.devices.add (bootloaderAt ("/dev/hidraw7"));
            hid::HidLayer hidLayer { hidSystem };
            FirmwareUpdateSequence seq { hidLayer, env };

            hidSystem.writeResults.push_back ({ (int) BootloaderReport::reportSize, {} });
            hidSystem.writeResults.push_back ({ -1, "Broken pipe" });
            // Dropping the bootloader from the list after the record and the restart command makes
            // it look as if the controller restarted despite the error.
            if (! c.stillListedAfterwards)
                hidSystem.listedUntilWrites = 2;

            const auto outcome = seq.writeImage (imageOf (1));

            EXPECT_EQ (outcome.kind, c.expected);
            // A refused restart command is not retried.
            EXPECT_EQ (hidSystem.written.size(), 2u) << "the restart command is written once";
            EXPECT_EQ (hidSystem.openDevices(), 0);
            if (c.expected == Kind::restartRefused)
            {
                EXPECT_TRUE (outcome.message.contains ("Broken pipe")) << outcome.message;
            }
        }
    }

    TEST_F (FirmwareSequence, LeavingUpdateModeSendsOnlyTheRestartCommand)
    {
        const auto outcome = sequence.leaveUpdateMode();

        EXPECT_EQ (outcome.kind, Kind::leftUpdateMode);
        ASSERT_EQ (system.written.size(), 1u);
        EXPECT_TRUE (isRestart (system.written[0]));
        EXPECT_EQ (system.openDevices(), 0);
        EXPECT_TRUE (environment.sleeps.empty()) << "the bootloader is there: no waiting";
    }

    TEST_F (FirmwareSequence, LeavingUpdateModeWithoutABootloaderTouchesNothing)
    {
        system.devices.clear();

        const auto outcome = sequence.leaveUpdateMode();

        EXPECT_EQ (outcome.kind, Kind::bootloaderNotFound);
        EXPECT_EQ (outcome.message, "The controller is not in update mode.");
        EXPECT_TRUE (system.opened.isEmpty());
    }

    // The progress window's text through each outcome, a repeat shown once:
    // it says what the sequence is doing at each stage and nothing it skipped.
    TEST (FirmwareSequenceStatus, TheWindowSaysWhatIsUnderWay)
    {
        const juce::String waiting = "Waiting for the controller to enter update mode...";
        const juce::String writing = "Writing the firmware...";
        const juce::String restarting = "Restarting the controller...";

        struct Case
        {
            const char* name;
            std::function<void (FakeFirmwareEnvironment&, ScriptedHidSystem&)> setUp;
            bool leaveUpdateMode;
            juce::StringArray expected;
        };

        const auto refuseAll = [] (FakeFirmwareEnvironment&, ScriptedHidSystem& s)
        {
            for (int i = 0; i < 100; ++i)
                s.writeResults.push_back ({ -1, "Broken pipe" });
        };
        const auto neverListed = [] (FakeFirmwareEnvironment& e, ScriptedHidSystem& s) { s.listedFrom = e.time + 60000; };

        // A failure before the first record shows only the waiting text, and leaving update mode
        // shows only the restarting text, even when no bootloader is listed.
        const Case cases[] = {
            { "written", [] (FakeFirmwareEnvironment&, ScriptedHidSystem&) {}, false, { waiting, writing, restarting } },
            { "bootloader appears late", [] (FakeFirmwareEnvironment& e, ScriptedHidSystem& s) { s.listedFrom = e.time + 1100; },
              false, { waiting, writing, restarting } },
            { "bootloader never appears", neverListed, false, { waiting } },
            { "cancelled while waiting", [&] (FakeFirmwareEnvironment& e, ScriptedHidSystem& s)
              {
                  neverListed (e, s);
                  // begin captures the clock at setup, so cancel comes 2000 ms into the wait.
                  e.cancelWhen = [&e, begin = e.time] { return e.time - begin >= 2000; };
              }, false, { waiting } },
            { "cannot open", [] (FakeFirmwareEnvironment&, ScriptedHidSystem& s) { s.openError = "Permission denied"; },
              false, { waiting } },
            { "record refused", refuseAll, false, { waiting, writing } },
            { "cancelled while writing", [] (FakeFirmwareEnvironment& e, ScriptedHidSystem& s)
              {
                  e.cancelWhen = [&s] { return s.written.size() >= 2; };
              }, false, { waiting, writing } },
            { "restart refused", [] (FakeFirmwareEnvironment&, ScriptedHidSystem& s)
              {
                  // Three accepted writes cover the three records, so the refusal falls on the
                  // restart command.
                  for (int i = 0; i < 3; ++i)
                      s.writeResults.push_back ({ (int) BootloaderReport::reportSize, {} });
                  s.writeResults.push_back ({ -1, "Broken pipe" });
              }, false, { waiting, writing, restarting } },
            { "leaving update mode", [] (FakeFirmwareEnvironment&, ScriptedHidSystem&) {}, true, { restarting } },
            { "leaving without a bootloader", [] (FakeFirmwareEnvironment&, ScriptedHidSystem& s) { s.devices.clear(); },
              true, { restarting } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            FakeFirmwareEnvironment environment;
            ScriptedHidSystem system { environment.time };
            system.devices.add (bootloaderAt ("/dev/hidraw7"));
            c.setUp (environment, system);
            hid::HidLayer layer { system };
            FirmwareUpdateSequence sequence { layer, environment };

            if (c.leaveUpdateMode)
                sequence.leaveUpdateMode();
            else
                sequence.writeImage (imageOf (3));

            juce::StringArray shown;
            // Consecutive repeats of a status are collapsed, so a status set on every check counts
            // only once.
            for (const auto& status : environment.statuses)
                if (shown.isEmpty() || shown[shown.size() - 1] != status)
                    shown.add (status);
            EXPECT_EQ (shown.joinIntoString (" | "), c.expected.joinIntoString (" | "));
        }
    }

    //==============================================================================
    TEST (HidConnection, WriteResultsBecomeResults)
    {
        // Each case pairs a scripted write return value and error with the result
        // Connection::write must give.
        for (const auto& c : WriteResultCase::all())
        {
            SCOPED_TRACE (c.written);
            juce::uint32 clock = 0;
            ScriptedHidSystem system { clock };
            system.writeResults.push_back ({ c.written, c.error });
            juce::String error;
            auto device = system.open ("/dev/hidraw0", error);
            const hid::Connection connection { device.get(), bootloaderAt ("/dev/hidraw0") };
            const auto report = BootloaderReport::restartCommand();

            const auto result = connection.write (report.data());

            EXPECT_EQ (result.wasOk(), c.ok);
            EXPECT_EQ (result.getErrorMessage(), juce::String (c.message));
            ASSERT_EQ (system.written.size(), 1u);
            // Whatever the outcome, exactly one full report of 1089 bytes is attempted.
            EXPECT_EQ (system.written[0].report.size(), 1089u);
        }

        // A default-constructed Connection has no device, and its write gives the generic "Unknown
        // Error".
        EXPECT_EQ (hid::Connection().write (BootloaderReport::restartCommand().data()).getErrorMessage(), "Unknown Error");
    }

    TEST (HidLayer, ConnectClosesTheDeviceItReplacesAndAFailedOpenLeavesNothingOpen)
    {
        juce::uint32 clock = 0;
        ScriptedHidSystem system { clock };
        system.devices.add (bootloaderAt ("/dev/hidraw7"));
        hid::HidLayer layer { system };

        EXPECT_TRUE (layer.isBootloaderPresent());
        const auto info = layer.findBootloader();
        EXPECT_EQ (info.path, "/dev/hidraw7");

        // Connecting again to the same device closes the first handle, so exactly one handle stays
        // open.
        EXPECT_TRUE (layer.connect (info).isOpen());
        EXPECT_TRUE (layer.connect (info).isOpen());
        EXPECT_EQ (system.closed, 1) << "the first device was closed when replaced";
        EXPECT_EQ (system.openDevices(), 1);

        // A failed open must also drop the previous connection and keep the error text for
        // getLastOpenError.
        system.openError = "Permission denied";
        const auto failed = layer.connect (info);
        EXPECT_FALSE (failed.isOpen());
        EXPECT_FALSE (layer.isConnected());
        EXPECT_FALSE (layer.currentConnection().isOpen());
        EXPECT_EQ (layer.getLastOpenError(), "Permission denied");
        EXPECT_EQ (system.openDevices(), 0);

        // Nothing listed: a default record, whose empty path opens nothing.
        system.devices.clear();
        EXPECT_FALSE (layer.isBootloaderPresent());
        EXPECT_TRUE (layer.findBootloader().path.isEmpty());
        system.openError = {};
        // Even with no open error scripted, the empty path gives no open connection.
        EXPECT_FALSE (layer.connect (layer.findBootloader()).isOpen());
        EXPECT_TRUE (system.opened.size() == 2);
    }
}
