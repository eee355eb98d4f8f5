#include "widgets/Theme.h"
#include "snapshots/Snapshot.h"
#include "widgets/TileText.h"

Snapshot::Snapshot (int bankToShow, int slotToShow, const juce::String& nameToShow, const juce::String& colourText,
                    juce::Rectangle<int> bounds)
    : bank (bankToShow),
      slot (slotToShow),
      name (nameToShow),
      positionLabel (juce::String::formatted ("%d-%02d", bankToShow + 1, slotToShow + 1)),
      colour (tileColour (colourText))
{
    setComponentID (juce::String (bank * 36 + slot));
    setName (snapshotComponentName);
    setTitle (positionLabel + " " + name);
    setBounds (bounds);
}

juce::Colour Snapshot::tileColour (const juce::String& colourText)
{
    if (colourText.isEmpty())
        return juce::Colour (0xFF808080);

    return juce::Colour (static_cast<juce::uint32> (("77" + colourText).getHexValue32()));
}

void Snapshot::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    repaint();
}

void Snapshot::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Snapshot::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void Snapshot::mouseDown (const juce::MouseEvent& event)
{
    dragger.startDraggingComponent (this, event);
    toFront (true);
}

void Snapshot::mouseDrag (const juce::MouseEvent& event)
{
    dragger.dragComponent (this, event, nullptr);

    if (onDrag)
        onDrag (slot, getX() + getWidth() / 2, getY() + getHeight() / 2);
}

void Snapshot::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto r = getLocalBounds().toFloat();

    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const auto fill = highlighted ? colour.darker (0.4f) : (hovered ? colour.brighter (0.4f) : colour);
    g.fillAll (background);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 3.0f);

    if (highlighted)
    {
        g.setColour (juce::Colour (0xFFFFFFFF));
        g.drawRoundedRectangle (r, 3.0f, 2.0f);
    }

    g.setColour (TileText::colourOn (fill, background));
    const auto top = juce::jmin (h, 16);
    g.setFont (12.0f);
    g.drawText (positionLabel, 4, 4, juce::jmax (0, w - 8), juce::jmax (0, top - 8), juce::Justification::topLeft, true);
    g.setFont (14.0f);
    g.drawText (name, 4, top + 4, juce::jmax (0, w - 8), juce::jmax (0, h - top - 8), juce::Justification::centred, true);
}
