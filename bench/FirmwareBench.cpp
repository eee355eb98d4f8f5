/*
 * Measures how long the application itself spends per firmware record by writing a 1 MiB virtual
 * image to a VirtualBootloader five times through FirmwareUpdateSequence. MeasuringEnvironment
 * starts timing at the first non-negative progress report and stops at the first sleep after that.
 * It then subtracts the bootloader's own elapsed milliseconds over the same span. The per-run
 * figures are sorted and the median is printed.
 */
#include "bench/FirmwareBench.h"

#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualFirmwareImage.h"
#include "firmware/BootloaderReport.h"
#include "firmware/FirmwareUpdateSequence.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    // Real time; marks when the records start and when the pause before the restart begins.
    class MeasuringEnvironment : public FirmwareUpdateSequence::Environment
    {
    public:
        explicit MeasuringEnvironment (VirtualBootloader& bootloaderToRead) : bootloader (bootloaderToRead) {}

        juce::uint32 now() override { return juce::Time::getMillisecondCounter(); }

        void sleep (int milliseconds) override
        {
            // The first pause after writing has begun ends the measured span; later pauses only
            // sleep.
            if (writing && ! finished)
            {
                finished = true;
                end = Clock::now();
                deviceMsAtEnd = bootloader.getDeviceMilliseconds();
            }
            juce::Thread::sleep (milliseconds);
        }

        bool shouldStop() override { return false; }

        // Only the first non-negative value starts the clock; later progress reports leave it
        // alone.
        void setProgress (double value) override
        {
            if (value >= 0.0 && ! writing)
            {
                writing = true;
                start = Clock::now();
                deviceMsAtStart = bootloader.getDeviceMilliseconds();
            }
        }

        void setStatus (const juce::String&) override {}

        double appMilliseconds() const
        {
            // Wall time minus the device's time: 900 ms measured with 400 ms spent in the
            // bootloader gives 500 ms.
            return std::chrono::duration<double, std::milli> (end - start).count() - (deviceMsAtEnd - deviceMsAtStart);
        }

    private:
        VirtualBootloader& bootloader;
        bool writing = false, finished = false;
        Clock::time_point start, end;
        double deviceMsAtStart = 0, deviceMsAtEnd = 0;
    };
}

void benchmarkFirmwareRecords()
{
    // Rounds up, so a partial record still counts: with 1000-byte records this gives 1049.
    constexpr std::uint32_t records = (1024 * 1024 + BootloaderReport::recordSize - 1) / BootloaderReport::recordSize; // 1 MiB in whole records
    const auto bytes = VirtualFirmwareImage::build ("9.9.9", records);
    FirmwareImage image;
    FirmwareImage::fromData (juce::MemoryBlock (bytes.data(), bytes.size()), image);

    VirtualBootloader bootloader;
    bootloader.setReportInterval (0);
    std::vector<double> perRecordUs;

    for (int run = 0; run < 5; ++run)
    {
        bootloader.appearNow();
        hid::HidLayer layer { bootloader };
        MeasuringEnvironment environment { bootloader };
        FirmwareUpdateSequence sequence { layer, environment };
        const auto outcome = sequence.writeImage (image);

        if (outcome.kind != FirmwareUpdateOutcome::Kind::written)
        {
            std::printf ("firmware: the update failed: %s\n", outcome.message.toRawUTF8());
            return;
        }

        // Milliseconds times 1000, divided by the record count, gives microseconds per record.
        perRecordUs.push_back (environment.appMilliseconds() * 1000.0 / records);
    }

    std::sort (perRecordUs.begin(), perRecordUs.end());
    const auto median = perRecordUs[perRecordUs.size() / 2];
    // A figure in microseconds divided by 10 is its percentage of 1 ms, so 25 us prints as 2.5 %.
    std::printf ("firmware: %u records (1 MiB), app's own time %.2f us per record (median of %d runs, best %.2f): "
                 "%.2f %% of a full-speed device's 1 ms per report\n",
                 records, median, (int) perRecordUs.size(), perRecordUs.front(), median / 10.0);
}
