#pragma once

#include <juce_core/juce_core.h>

// One stored snapshot: its place (bank 0-11, slot 0-35), colour and name.
struct SnapshotRecord
{
    int slot = 0;
    int bankNumber = 0;
    juce::String color;
    juce::String name;
};
