/*
 * Stores the hover and drop-target flags and repaints on every change so the painting code reads
 * them fresh.
 */
#include "widgets/GridCell.h"

void GridCell::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    repaint();
}

void GridCell::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void GridCell::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}
