#pragma once

#include <juce_core/juce_core.h>

// The current preset's name, and whether a valid preset document has been seen.
class PresetSummary
{
public:
    juce::String documentText;
    juce::var document;
    juce::String name { "no preset" };
    bool valid = false;

    // Parses documentText; a text that is not JSON leaves name and valid as they
    // were and returns false.
    bool parse();
    void reset();
};
