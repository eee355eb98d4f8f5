/*
 * Picks black or white text for a tile. It computes relative luminance, then compares the contrast
 * ratio of each candidate against the tile as composited over its background.
 */
#include "widgets/TileText.h"

#include <cmath>

double TileText::luminance (juce::Colour colour)
{
    // sRGB components made linear, weighted as the eye sees them.
    const auto linear = [] (juce::uint8 component)
    {
        const auto c = component / 255.0;
        // Below 0.04045 the curve is linear. For example, component 10 gives c≈0.0392, and
        // 0.0392/12.92≈0.00304.
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

double TileText::contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

juce::Colour TileText::colourOn (juce::Colour tile, juce::Colour background)
{
    const auto shown = background.overlaidWith (tile);
    const auto black = juce::Colours::black, white = juce::Colours::white;
    return contrastRatio (shown, black) > contrastRatio (shown, white) ? black : white;
}
