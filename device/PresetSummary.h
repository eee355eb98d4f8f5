#pragma once

#include <juce_core/juce_core.h>

// The current preset document as read: its tree and its name, and whether a
// valid one has been seen. Message thread only, like the session that holds it.
class PresetSummary
{
public:
    juce::var document;
    // Empty until a document has been read, and after reset().
    juce::String name;
    bool valid = false;

    // A text that is not JSON leaves everything as it was and returns false.
    bool parse (const juce::String& text);
    void reset();
};
