#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The controller's six colours, in the order the editors offer them. A colour
// travels between the controller and the app as its upper-case RRGGBB text.
// Everything here may be used from any thread.
class Palette
{
public:
    enum Index { white, red, orange, blue, green, purple, size };

    struct Entry
    {
        const char* name;
        const char* hex;
    };

    static constexpr std::array<Entry, size> entries { { { "White", "FFFFFF" },
                                                        { "Red", "F45C51" },
                                                        { "Orange", "F49500" },
                                                        { "Blue", "529DEC" },
                                                        { "Green", "03A598" },
                                                        { "Purple", "C44795" } } };

    // The six RRGGBB texts, in palette order.
    static const juce::StringArray& hexes();
};
