#pragma once

#include <juce_core/juce_core.h>

// One control of the current preset.
struct ControlRecord
{
    int slotIndex = 0;
    int page = 0;
    juce::String colour;
    juce::String name;
    juce::String type;
    bool present = true;
};
