#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <utility>

namespace WindowTestSupport
{
    // Runs a shell command against the display; its exit status and standard output.
    std::pair<int, juce::String> runOnDisplay (const juce::String& display, const juce::String& command);

    // A left click at a point of the window, through xdotool; false when xdotool failed.
    bool click (const juce::String& display, unsigned long window, juce::Point<int> where, bool withShift = false);

    // Polls the condition every 50 ms until it holds or the time-out passes.
    bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds);

    // Polls captures until two in a row, 50 ms apart, are alike and show more
    // than one colour: the window has been painted and has stopped changing.
    bool waitUntilSettled (const std::function<juce::Image()>& capture, int timeoutMilliseconds);

    // Whether the window answers the pointer: with the pointer on `target` the
    // area (in the window) is drawn differently, within a second, than with it on
    // `rest` once still there (a hover highlight). A freshly shown window that
    // does not take input yet fails it: poll it before the one click or key
    // the window must take.
    bool lightsUpUnderPointer (const juce::String& display, unsigned long window, juce::Point<int> target,
                               juce::Point<int> rest, juce::Rectangle<int> area, const std::function<juce::Image()>& capture);

    // Writes a screenshot into the build's test output folder and returns its file.
    juce::File saveScreenshot (const juce::Image& image, const juce::String& name);

    // How many pixels of the image differ from the colour.
    int countPixelsNotOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area);

    // How many pixels in the area are bright enough to be text on the dark theme.
    int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area);

    // How many pixels differ between two images of the same size, within the area:
    // by more than `tolerance` in some channel (a repaint of the same content may
    // be anti-aliased a level or two differently).
    int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 0);
}
