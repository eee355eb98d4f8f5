/*
 * Builds the six hex texts once, in entries order; C++ initialises the local static only once,
 * even across threads.
 */
#include "protocol/Palette.h"

const juce::StringArray& Palette::hexes()
{
    static const juce::StringArray all = []
    {
        juce::StringArray texts;
        for (const auto& entry : entries)
            texts.add (entry.hex);
        return texts;
    }();
    return all;
}
