#pragma once

#include "firmware/FirmwareUpdateSequence.h"

#include <functional>
#include <vector>

// A clock that moves only when the sequence sleeps (or a device says a write
// took time), and a record of everything the sequence showed.
class FakeFirmwareEnvironment : public FirmwareUpdateSequence::Environment
{
public:
    juce::uint32 time = 1000;
    std::vector<int> sleeps;
    std::vector<double> progress;
    juce::StringArray statuses;

    // Asked each time the sequence asks whether to stop; true cancels.
    std::function<bool()> cancelWhen;

    juce::uint32 now() override { return time; }
    void sleep (int milliseconds) override;
    bool shouldStop() override { return cancelWhen != nullptr && cancelWhen(); }
    void setProgress (double value) override { progress.push_back (value); }
    void setStatus (const juce::String& text) override { statuses.add (text); }
};
