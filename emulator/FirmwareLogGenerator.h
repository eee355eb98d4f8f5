#pragma once

#include <juce_core/juce_core.h>

// The kind of lines the controller's firmware logs while it runs: USB and MIDI
// housekeeping, sensor scans, power and memory figures.
class FirmwareLogGenerator
{
public:
    explicit FirmwareLogGenerator (juce::int64 seed = 0x106);

    juce::String nextLine();

    // Milliseconds until the next line: one to two seconds.
    int nextIntervalMs();

private:
    juce::Random random;
    int lineNumber = 0;
    juce::int64 sofFrames = 0;
};
