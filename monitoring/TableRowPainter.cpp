/*
 * Free functions that paint a row background and a cell with the same colours and layout as
 * RowTable. They take the LookAndFeel and font from the caller. Unlike RowTable::paintCell,
 * paintCell here draws whatever text it is given, with no row check.
 */
#include "monitoring/TableRowPainter.h"

namespace TableRowPainter
{
    void paintBackground (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, int rowNumber, bool rowIsSelected)
    {
        if (rowIsSelected)
        {
            g.fillAll (selectedRowColour);
        }
        else if (rowNumber % 2 != 0)
        {
            const auto background = lookAndFeel.findColour (juce::ListBox::backgroundColourId);
            const auto text = lookAndFeel.findColour (juce::ListBox::textColourId);
            g.fillAll (background.interpolatedWith (text, 0.03f));
        }
    }

    void paintCell (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, const juce::Font& font,
                    const juce::String& text, int width, int height, bool rowIsSelected)
    {
        g.setColour (rowIsSelected ? selectedTextColour : lookAndFeel.findColour (juce::ListBox::textColourId));
        g.setFont (font);
        // Two pixels of inset on each side. The final true allows an ellipsis when the text is
        // wider than the cell.
        g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);

        g.setColour (lookAndFeel.findColour (juce::ListBox::backgroundColourId));
        // Drawn after the text, over the cell's last pixel column, so text reaching the edge
        // cannot cover the separator.
        g.fillRect (width - 1, 0, 1, height);
    }
}
