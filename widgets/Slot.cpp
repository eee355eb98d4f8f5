/*
 * Paints one empty cell of the 6 x 6 grid: a dashed outline, or a filled highlight, under its
 * caption. The grid layout itself comes from setUpGrid(). setup() must run before the caption
 * means anything, because page and index start at -1 and the label starts empty.
 */
#include "widgets/Slot.h"

Slot::Slot()
{
    setName ("slot");
}

juce::String Slot::caption (int pageNumber, int cellIndex)
{
    // Page 0, cell 4 gives "1-05" and page 1, cell 11 gives "2-12"; %02d pads only up to two
    // digits.
    return juce::String::formatted ("%d-%02d", pageNumber + 1, cellIndex + 1);
}

void Slot::setup (int pageNumber, int cellIndex)
{
    page = pageNumber;
    index = cellIndex;
    label = caption (page, index);
    // A slot set up again does not keep the drop highlight from its last use.
    setHighlighted (false);
}

void Slot::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const auto w = getWidth();
    const auto h = getHeight();
    const auto strip = juce::jmin (h, 16);
    const juce::Rectangle<float> outline (0.0f, 0.0f, (float) w, (float) h);

    // The background is painted first in both branches, so the dashed outline shows on a plain
    // fill.
    g.fillAll (background);

    if (isHighlighted())
    {
        g.setColour (background.darker (0.4f));
        g.fillRoundedRectangle (outline, 3.0f);
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (outline, 3.0f, 2.0f);
    }
    else
    {
        juce::Path rounded;
        rounded.addRoundedRectangle (outline, 3.0f);

        juce::Path dashed;
        const float pattern[] = { 2.0f, 4.0f };
        // Dashes are 2 px long with 4 px gaps and 1 px wide; the result is an outline path, so it
        // is filled rather than stroked.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, rounded, pattern, 2);

        const auto grey = juce::Colour (outlineGrey);
        g.setColour (isHovered() ? grey.brighter (0.4f) : grey);
        g.fillPath (dashed);
    }

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f));
    // The caption is drawn in both states, on top of the highlight fill.
    g.drawText (label, 4, 4, juce::jmax (0, w - 8), juce::jmax (0, strip - 8), juce::Justification::topLeft, true);
}

void Slot::resized()
{
}

void Slot::setUpGrid (juce::Grid& grid)
{
    using Track = juce::Grid::TrackInfo;
    // Tracks are appended, so the grid must not have any yet, or it ends up with more than six.
    for (int i = 0; i < 6; ++i)
    {
        grid.templateColumns.add (Track (juce::Grid::Fr (1)));
        grid.templateRows.add (Track (juce::Grid::Fr (1)));
    }
    grid.columnGap = juce::Grid::Px (8);
    grid.rowGap = juce::Grid::Px (8);
}
