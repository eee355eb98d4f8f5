/*
 * Draws a snapshot's tile and lets the mouse drag it, reporting the tile's centre through onDrag
 * after each drag step.
 */
#include "widgets/Theme.h"
#include "snapshots/Snapshot.h"
#include "widgets/TileText.h"

Snapshot::Snapshot (int bankToShow, int slotToShow, const juce::String& nameToShow, const juce::String& colourText,
                    juce::Rectangle<int> bounds)
    : GridTile (snapshotComponentName, bankToShow, slotToShow, nameToShow, colourText, bounds),
      positionLabel (juce::String::formatted ("%d-%02d", bankToShow + 1, slotToShow + 1))
{
    setTitle (positionLabel + " " + nameToShow);
}

void Snapshot::mouseDown (const juce::MouseEvent& event)
{
    dragger.startDraggingComponent (this, event);
    // Brought to the front so the dragged tile paints above its neighbours.
    toFront (true);
}

void Snapshot::mouseDrag (const juce::MouseEvent& event)
{
    // No constrainer, so the tile follows the mouse anywhere; onDrag may be empty.
    dragger.dragComponent (this, event, nullptr);

    // getX and getY are relative to the parent, so the centre is in the parent's coordinates.
    if (onDrag)
        onDrag (getSlot(), getX() + getWidth() / 2, getY() + getHeight() / 2);
}

void Snapshot::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    const auto background = backgroundColour();
    const auto fill = currentFill();
    g.fillAll (background);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 3.0f);

    if (isHighlighted())
    {
        g.setColour (juce::Colour (0xFFFFFFFF));
        g.drawRoundedRectangle (r, 3.0f, 2.0f);
    }

    // The caption and name colour is chosen against both the fill and the background.
    const auto text = TileText::colourOn (fill, background);
    drawCaption (g, getPositionLabel(), text);
    drawName (g, text);
}
