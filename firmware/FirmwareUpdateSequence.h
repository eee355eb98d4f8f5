#pragma once

#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareUpdateOutcome.h"
#include "firmware/HidLayer.h"

#include <optional>

// The conversation with the bootloader, without a window: wait for it, open it,
// write the image record by record with retries, then tell it to restart.
// Runs on the firmware worker thread; time, pauses, cancelling and progress go
// through the Environment so that the timing can be tested without a clock.
class FirmwareUpdateSequence
{
public:
    struct Timing
    {
        int bootloaderCheckMs = 525;     // between checks while waiting for the bootloader
        int bootloaderTimeLimitMs = 30000;
        int retryPauseMs = 25;           // after a refused write
        int recordWindowMs = 1000;       // per record, from its first attempt
        int restartPauseMs = 25;         // between the last record and the restart command
        int restartSettleMs = 500;       // before asking whether a failed restart restarted anyway
    };

    class Environment
    {
    public:
        virtual ~Environment() = default;
        virtual juce::uint32 now() = 0;             // milliseconds, wrapping
        virtual void sleep (int milliseconds) = 0;  // may end early when stopping
        virtual bool shouldStop() = 0;              // the user cancelled
        virtual void setProgress (double progress) = 0; // outside 0..1: no level known
        virtual void setStatus (const juce::String& text) = 0;
    };

    FirmwareUpdateSequence (hid::HidLayer& layer, Environment& environment);
    FirmwareUpdateSequence (hid::HidLayer& layer, Environment& environment, Timing timing);

    // Waits for the bootloader, writes every record of the image, then the restart command.
    FirmwareUpdateOutcome writeImage (const FirmwareImage& image);

    // The restart command alone, to a bootloader that is present already.
    FirmwareUpdateOutcome leaveUpdateMode();

private:
    std::optional<FirmwareUpdateOutcome> waitForBootloader();
    std::optional<FirmwareUpdateOutcome> open();
    bool elapsed (juce::uint32 since, int milliseconds);
    FirmwareUpdateOutcome sendRestart (FirmwareUpdateOutcome::Kind kindOnSuccess, int numRecords);
    FirmwareUpdateOutcome finish (FirmwareUpdateOutcome outcome);

    hid::HidLayer& layer;
    Environment& environment;
    const Timing timing;
};
