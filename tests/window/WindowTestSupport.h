#pragma once

#include <juce_graphics/juce_graphics.h>

namespace WindowTestSupport
{
    // Writes a screenshot into the build's test output folder and returns its file.
    juce::File saveScreenshot (const juce::Image& image, const juce::String& name);

    // How many pixels of the image differ from the colour.
    int countPixelsNotOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area);

    // How many pixels in the area are bright enough to be text on the dark theme.
    int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area);

    // How many pixels differ between two images of the same size, within the area.
    int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);
}
