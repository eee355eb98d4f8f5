#pragma once

#include "firmware/FirmwareUpdateOutcome.h"

#include <optional>

// After the restart command: waits for the controller to come back as a MIDI
// device and report its firmware version, and says how the task ended. A plain
// class, called by the poll on the message thread with the current time.
class FirmwareReturnWatch
{
public:
    static constexpr int timeLimitMs = 10000;

    // `kind` is written or leftUpdateMode.
    void start (FirmwareUpdateOutcome::Kind kind, juce::uint32 now);
    void stop() noexcept { watching = false; }
    bool isWatching() const noexcept { return watching; }

    // The message to show, once: when the controller has reported its version
    // after the restart, or when the time limit has passed.
    std::optional<juce::String> check (juce::uint32 now, bool controllerReported, const juce::String& versionText,
                                       bool bootloaderPresent);

private:
    bool watching = false;
    FirmwareUpdateOutcome::Kind kind = FirmwareUpdateOutcome::Kind::written;
    juce::uint32 startTime = 0;
};
