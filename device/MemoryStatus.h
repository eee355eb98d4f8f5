#pragma once

#include <juce_core/juce_core.h>

// The device's last memory report.
class MemoryStatus
{
public:
    juce::var document;
    juce::String rawText;
    int freePercentage = 0;
    bool received = false;

    // Parses rawText; a text that is not JSON changes nothing.
    void parse();
};
