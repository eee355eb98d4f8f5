#pragma once

#include <juce_core/juce_core.h>

// The device's last memory report, as read. Message thread only, like the
// session that holds it.
class MemoryStatus
{
public:
    int freePercentage = 0;
    bool received = false;

    // A text that is not JSON changes nothing.
    void parse (const juce::String& text);
};
