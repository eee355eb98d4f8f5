#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Row and cell painting shared by the MIDI monitor and the device log tables.
namespace TableRowPainter
{
    inline const juce::Colour selectedRowColour { 0xFFADD8E6 };
    inline const juce::Colour selectedTextColour { 0xFF00008B };

    // Selected rows light blue; odd rows a faint tint of the list background
    // towards its text colour; even rows left unfilled.
    void paintBackground (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, int rowNumber, bool rowIsSelected);

    // The text centred-left with an ellipsis, and a one-pixel separator in the
    // list background colour at the cell's right edge.
    void paintCell (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, const juce::Font& font,
                    const juce::String& text, int width, int height, bool rowIsSelected);
}
