/*
 * Checks the emulated bootloader together with a VirtualController and its virtual MIDI ports. An
 * update-mode request takes the controller off the ports and the bootloader appears as a HID
 * device. Records written as whole reports are checked one by one, and a restart after a complete
 * image installs the new version and brings the ports back. Fault plans make writes, opens, single
 * records or the whole device fail. The real FirmwareUpdateSequence, run on wall-clock time
 * through an hid::HidLayer, updates the controller end to end and recovers after a refused record.
 */
#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualFirmwareImage.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "firmware/BootloaderReport.h"
#include "firmware/FirmwareUpdateSequence.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // A record's place in an image, and what a write of a whole report returns.
    constexpr size_t recordSize = BootloaderReport::recordSize;
    // write returns the number of bytes taken, so a successful write of one record returns the
    // full report size. A refused write returns -1.
    constexpr int wholeReport = (int) BootloaderReport::reportSize;

    // Polls every 2 ms. It returns true as soon as the condition holds, and false once the
    // millisecond counter passes the deadline.
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return true;
    }

    // Real time, for the sequence against the virtual bootloader.
    struct WallClock : public FirmwareUpdateSequence::Environment
    {
        // Real time, so the sequence waits out the bootloader's actual delays. shouldStop never
        // cancels, and progress and status are ignored.
        juce::uint32 now() override { return juce::Time::getMillisecondCounter(); }
        void sleep (int ms) override { juce::Thread::sleep (ms); }
        bool shouldStop() override { return false; }
        void setProgress (double) override {}
        void setStatus (const juce::String&) override {}
    };

    struct VirtualBootloaderFixture : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        VirtualBootloader bootloader;

        // The controller is plugged in before the bootloader is attached. Short entry and return
        // delays keep the tests quick. A report interval of 0 removes the pacing that
        // ReportsGoOutAtTheConfiguredPace turns on with 1.0.
        void SetUp() override
        {
            ports.plugIn (controller);
            bootloader.attach (controller, ports);
            bootloader.setEntryDelay (30);
            bootloader.setReturnDelay (30);
            bootloader.setReportInterval (0);
        }

        void TearDown() override
        {
            // This undoes SetUp in reverse order.
            bootloader.detach();
            ports.unplug();
        }

        void requestUpdateMode()
        {
            // The controller's control port receives the SysEx that this emulation treats as the
            // update-mode request.
            controller.receive (VirtualController::controlPort, SysExBytes::message ({ 0x7F, 0x7F }));
        }

        std::unique_ptr<hid::HidDevice> openBootloader()
        {
            juce::String error;
            auto device = bootloader.open (VirtualBootloader::devicePath(), error);
            EXPECT_NE (device, nullptr) << error;
            return device;
        }

        static int writeRecord (hid::HidDevice& device, const juce::uint8* record)
        {
            // One record of recordSize bytes is wrapped into a full bootloader data report.
            const auto report = BootloaderReport::data (record, BootloaderReport::recordSize);
            return device.write (report.data(), report.size());
        }

        static int writeRestart (hid::HidDevice& device)
        {
            const auto report = BootloaderReport::restartCommand();
            return device.write (report.data(), report.size());
        }
    };

    TEST_F (VirtualBootloaderFixture, TheUpdateModeRequestSwapsTheMidiPortsForTheBootloader)
    {
        // Before the request nothing is listed under this vendor and product pair.
        EXPECT_TRUE (bootloader.enumerate (0x16C0, 0x0478).isEmpty());
        requestUpdateMode();

        // The MIDI ports go first and the bootloader appears afterwards. Both happen later than
        // the request, so each one is polled.
        ASSERT_TRUE (waitFor ([&] { return ! ports.isPluggedIn(); }));
        ASSERT_TRUE (waitFor ([&] { return bootloader.isPresent(); }));

        const auto listed = bootloader.enumerate (0x16C0, 0x0478);
        ASSERT_EQ (listed.size(), 1);
        EXPECT_EQ (listed[0].path, VirtualBootloader::devicePath());
        EXPECT_TRUE (bootloader.enumerate (0x16C0, 0x0479).isEmpty());
        EXPECT_TRUE (ports.getInputs().isEmpty());
    }

    TEST_F (VirtualBootloaderFixture, AWholeImageBringsTheControllerBackWithItsVersion)
    {
        requestUpdateMode();
        ASSERT_TRUE (waitFor ([&] { return bootloader.isPresent(); }));
        EXPECT_FALSE (ports.isPluggedIn());
        const auto image = VirtualFirmwareImage::build ("1.5.0", 4);
        auto device = openBootloader();

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (writeRecord (*device, image.data() + (size_t) i * recordSize), wholeReport) << device->getLastError();

        EXPECT_EQ (bootloader.getNumRecordsTaken(), 4);
        // The restart takes effect at once: the bootloader is gone and the version is installed
        // before write returns. The MIDI ports come back only after the return delay, hence the
        // waitFor.
        EXPECT_EQ (writeRestart (*device), wholeReport);
        EXPECT_FALSE (bootloader.isPresent());
        EXPECT_EQ (bootloader.getInstalledVersion(), "1.5.0");

        ASSERT_TRUE (waitFor ([&] { return ports.isPluggedIn(); }));
        EXPECT_EQ (controller.getState().getVersionText(), "1.5.0");

        // The handle of the bootloader that left is dead.
        EXPECT_EQ (writeRecord (*device, image.data()), -1);
        // The old handle still exists but reports the device as gone, in the same words as the
        // system error.
        EXPECT_EQ (device->getLastError(), "No such device");
    }

    TEST_F (VirtualBootloaderFixture, EachRecordIsCheckedAsItArrives)
    {
        const auto image = VirtualFirmwareImage::build ("1.5.0", 3);
        const auto other = VirtualFirmwareImage::build ("1.5.0", 5);
        auto damaged = image;
        // One bit of record 1 is flipped, so only its checksum check fails.
        damaged[recordSize + 500] ^= 0x01;
        std::vector<juce::uint8> foreign (recordSize, 0xAB);
        // As the case name says, this record has an index past its count.
        const auto outOfRange = VirtualFirmwareImage::makeRecord (7, 3, "1.5.0", nullptr, 0);

        struct Case
        {
            const char* name;
            const juce::uint8* record;
            bool taken;
        };

        // appearNow puts the bootloader in place without a request and its delay.
        bootloader.appearNow();
        auto device = openBootloader();
        // Record 0 goes first, so that the "good" case is the next record in order.
        ASSERT_EQ (writeRecord (*device, image.data()), wholeReport);

        for (const auto& c : { Case { "good", image.data() + recordSize, true },
                               Case { "checksum wrong", damaged.data() + recordSize, false },
                               Case { "not a record of ours", foreign.data(), false },
                               Case { "index beyond the count", outOfRange.data(), false },
                               Case { "from an image of another length", other.data() + 2 * recordSize, false } })
        {
            SCOPED_TRACE (c.name);
            const auto result = writeRecord (*device, c.record);
            // A refused record comes back as -1 with "Broken pipe". Refusals do not stop later
            // records from being checked.
            EXPECT_EQ (result, c.taken ? wholeReport : -1);
            if (! c.taken)
            {
                EXPECT_EQ (device->getLastError(), "Broken pipe");
            }
        }

        // Only records 0 and 1 were taken. None of the four refused records counted.
        EXPECT_EQ (bootloader.getNumRecordsTaken(), 2);
    }

    TEST_F (VirtualBootloaderFixture, AnIncompleteImageKeepsItInTheBootloaderAndAnEmptyTransferStartsTheOldFirmware)
    {
        bootloader.appearNow();
        const auto image = VirtualFirmwareImage::build ("1.5.0", 4);

        {
            auto device = openBootloader();
            writeRecord (*device, image.data());
            writeRecord (*device, image.data() + recordSize);
            EXPECT_EQ (writeRestart (*device), wholeReport);
            // With two of four records, the restart report is still accepted, but the bootloader
            // stays present. The handle is closed at the end of this block.
            EXPECT_TRUE (bootloader.isPresent()) << "two of four records: stays";
        }

        // A new transfer with nothing in it: leave update mode.
        auto device = openBootloader();
        // A restart on a fresh handle, with no records written, leaves update mode without
        // installing anything.
        EXPECT_EQ (writeRestart (*device), wholeReport);
        EXPECT_FALSE (bootloader.isPresent());
        ASSERT_TRUE (waitFor ([&] { return ports.isPluggedIn(); }));
        // The controller returns with its old version, and getInstalledVersion stays empty.
        EXPECT_EQ (controller.getState().getVersionText(), "1.4.2");
        EXPECT_EQ (bootloader.getInstalledVersion(), "");
    }

    TEST_F (VirtualBootloaderFixture, FaultModes)
    {
        const auto image = VirtualFirmwareImage::build ("1.5.0", 4);

        // Refuses a number of writes, then takes them.
        bootloader.appearNow();
        BootloaderFaultPlan faults;
        faults.writesToRefuse = 2;
        bootloader.setFaults (faults);
        {
            auto device = openBootloader();
            EXPECT_EQ (writeRecord (*device, image.data()), -1);
            EXPECT_EQ (writeRecord (*device, image.data()), -1);
            EXPECT_EQ (writeRecord (*device, image.data()), wholeReport);
            // writesToRefuse counts down with each refused write, and setFaults's plan can be read
            // back.
            EXPECT_EQ (bootloader.getFaults().writesToRefuse, 0) << "used up";

            // One record refused at every attempt.
            faults = {};
            // refusedRecord is the index of a record that is refused on every attempt. -1 turns
            // this off.
            faults.refusedRecord = 1;
            bootloader.setFaults (faults);
            for (int attempt = 0; attempt < 3; ++attempt)
                EXPECT_EQ (writeRecord (*device, image.data() + recordSize), -1);
            faults.refusedRecord = -1;
            bootloader.setFaults (faults);
            EXPECT_EQ (writeRecord (*device, image.data() + recordSize), wholeReport);

            // Vanishes after taking three records.
            faults.vanishAfterRecords = 3;
            bootloader.setFaults (faults);
            EXPECT_EQ (writeRecord (*device, image.data() + 2 * recordSize), wholeReport);
            EXPECT_EQ (writeRecord (*device, image.data() + 3 * recordSize), -1);
            EXPECT_EQ (device->getLastError(), "No such device");
            EXPECT_FALSE (bootloader.isPresent());
            EXPECT_TRUE (bootloader.enumerate (0x16C0, 0x0478).isEmpty());
        }
        // The handle was closed when the block ended.
        EXPECT_EQ (bootloader.getNumOpenDevices(), 0);
        // This resets only the local plan. The bootloader keeps its setting until the next
        // setFaults call.
        faults.vanishAfterRecords = -1;

        // Cannot be opened, as without the access right.
        bootloader.appearNow();
        // The bootloader is back after appearNow, but open fails and the error ends in "Permission
        // denied".
        faults.openRefused = true;
        bootloader.setFaults (faults);
        juce::String error;
        EXPECT_EQ (bootloader.open (VirtualBootloader::devicePath(), error), nullptr);
        EXPECT_TRUE (error.endsWith ("Permission denied")) << error;
        faults.openRefused = false;

        // Slow writes take at least their delay.
        faults.writeDelayMs = 40;
        bootloader.setFaults (faults);
        auto device = openBootloader();
        const auto before = juce::Time::getMillisecondCounter();
        writeRecord (*device, image.data());
        EXPECT_GE (juce::Time::getMillisecondCounter() - before, 40u);
    }

    TEST_F (VirtualBootloaderFixture, NeverAppearingLeavesTheControllerOffTheMidiSystem)
    {
        BootloaderFaultPlan gone;
        gone.neverAppears = true;
        bootloader.setFaults (gone);
        requestUpdateMode();
        ASSERT_TRUE (waitFor ([&] { return ! ports.isPluggedIn(); }));
        EXPECT_FALSE (waitFor ([&] { return bootloader.isPresent(); }, 300));
    }

    TEST_F (VirtualBootloaderFixture, ReportsGoOutAtTheConfiguredPace)
    {
        bootloader.setReportInterval (1.0);
        bootloader.appearNow();
        auto device = openBootloader();
        const auto image = VirtualFirmwareImage::build ("1.5.0", 1);
        const auto before = juce::Time::getMillisecondCounter();

        for (int i = 0; i < 50; ++i)
            writeRecord (*device, image.data());

        // At one report per millisecond, 50 writes need at least 49 ms. The first write does not
        // wait.
        EXPECT_GE (juce::Time::getMillisecondCounter() - before, 49u) << "no faster than one report per millisecond";
        EXPECT_EQ (bootloader.getNumWrites(), 50);
    }

    //==============================================================================
    TEST_F (VirtualBootloaderFixture, TheSequenceUpdatesTheVirtualController)
    {
        WallClock clock;
        // HidLayer uses the bootloader as its HID backend. The sequence finds, opens and writes to
        // it there.
        hid::HidLayer layer { bootloader };
        FirmwareUpdateSequence sequence { layer, clock };
        FirmwareImage image;
        const auto bytes = VirtualFirmwareImage::build ("1.5.0", 20);
        // fromData must accept the built image before the sequence can use it.
        ASSERT_TRUE (FirmwareImage::fromData (juce::MemoryBlock (bytes.data(), bytes.size()), image).wasOk());

        requestUpdateMode();
        // The sequence starts right after the request. It gets through the bootloader's entry
        // delay by itself, since this test adds no wait.
        const auto outcome = sequence.writeImage (image);

        EXPECT_EQ (outcome.kind, FirmwareUpdateOutcome::Kind::written) << outcome.message;
        ASSERT_TRUE (waitFor ([&] { return ports.isPluggedIn(); }));
        EXPECT_EQ (controller.getState().getVersionText(), "1.5.0");
        // The sequence has closed every handle it opened.
        EXPECT_EQ (bootloader.getNumOpenDevices(), 0);
    }

    TEST_F (VirtualBootloaderFixture, AfterARefusedRecordUpdateOrLeaveRecoverTheController)
    {
        WallClock clock;
        hid::HidLayer layer { bootloader };
        FirmwareUpdateSequence sequence { layer, clock };
        FirmwareImage good, bad;
        auto bytes = VirtualFirmwareImage::build ("1.5.0", 6);
        ASSERT_TRUE (FirmwareImage::fromData (juce::MemoryBlock (bytes.data(), bytes.size()), good).wasOk());
        // Corrupting a byte of record 3 still parses as an image. Only the bootloader's per-record
        // check refuses it.
        bytes[3 * recordSize + 100] ^= 0x20;
        ASSERT_TRUE (FirmwareImage::fromData (juce::MemoryBlock (bytes.data(), bytes.size()), bad).wasOk());

        // The first pass leaves the controller on its old firmware, so the second pass can request
        // update mode again.
        for (const bool leave : { true, false })
        {
            SCOPED_TRACE (leave ? "leave update mode" : "update again");
            const auto restartsBefore = bootloader.getNumRestarts();
            requestUpdateMode();
            const auto failed = sequence.writeImage (bad);
            EXPECT_EQ (failed.kind, FirmwareUpdateOutcome::Kind::recordRefused) << failed.message;
            EXPECT_EQ (failed.failedRecord, 3);
            // failedRecord counts from zero, while the message counts from one: index 3 is "Record
            // 4 of 6".
            EXPECT_TRUE (failed.message.startsWith ("Record 4 of 6 could not be written: Broken pipe.")) << failed.message;
            EXPECT_TRUE (bootloader.isPresent());
            EXPECT_EQ (bootloader.getNumRestarts(), restartsBefore) << "no restart after a refused record";

            // Either leaving update mode or writing a good image must bring the controller back.
            // Its version then tells which path was taken.
            const auto recovered = leave ? sequence.leaveUpdateMode() : sequence.writeImage (good);
            EXPECT_TRUE (recovered.succeeded()) << recovered.message;
            ASSERT_TRUE (waitFor ([&] { return ports.isPluggedIn(); }));
            EXPECT_EQ (controller.getState().getVersionText(), leave ? "1.4.2" : "1.5.0");
        }
    }
}
