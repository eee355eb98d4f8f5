#pragma once

#include <juce_graphics/juce_graphics.h>

// The colour of the text on a coloured tile (a preset control, a snapshot):
// black or white, whichever reads better on what the tile shows, so that every
// palette colour, light or dark, keeps a contrast ratio of at least 4.5:1.
// Plain functions; any thread.
class TileText
{
public:
    // The text colour for a tile colour that may be translucent, as it shows over background.
    static juce::Colour colourOn (juce::Colour tile, juce::Colour background);

    // The contrast ratio of two opaque colours, from 1 (none) to 21 (black on white).
    static double contrastRatio (juce::Colour a, juce::Colour b);

    // Relative luminance of an opaque colour, 0 for black to 1 for white.
    static double luminance (juce::Colour colour);
};
