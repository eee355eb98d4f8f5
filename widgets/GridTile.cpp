/*
 * Stores a record's place, name and colour for one tile and gives derived tiles helpers for
 * painting. The fill comes from currentFill(), the caption is drawn in the top strip, and the name
 * is centred under it.
 */
#include "widgets/GridTile.h"

GridTile::GridTile (const juce::String& tileComponentName, int pageNumber, int cellIndex, const juce::String& tileName,
                    const juce::String& colourText, juce::Rectangle<int> bounds)
    : page (pageNumber),
      cell (cellIndex),
      name (tileName),
      colour (tileColour (colourText))
{
    setName (tileComponentName);
    setBounds (bounds);
}

juce::Colour GridTile::tileColour (const juce::String& colourText)
{
    if (colourText.isEmpty())
        return juce::Colour (0xFF808080);

    // The text "FF0000" becomes "77FF0000", so the colour is 0x77FF0000 and its alpha is 0x77.
    return juce::Colour (static_cast<juce::uint32> (("77" + colourText).getHexValue32()));
}

juce::Colour GridTile::currentFill() const
{
    // A drop-target highlight takes precedence over hover.
    return isHighlighted() ? colour.darker (0.4f) : (isHovered() ? colour.brighter (0.4f) : colour);
}

juce::Colour GridTile::backgroundColour() const
{
    return getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}

void GridTile::drawCaption (juce::Graphics& g, const juce::String& text, juce::Colour textColour) const
{
    // The strip is at most 16 px high; a tile of height 60 gets a caption box 8 px high at y 4 and
    // a name box from y 20 that is 36 px high.
    const auto strip = juce::jmin (getHeight(), 16);
    g.setColour (textColour);
    g.setFont (juce::Font (12.0f));
    // jmax keeps the text boxes from having a negative size on tiles smaller than 8 px.
    g.drawText (text, 4, 4, juce::jmax (0, getWidth() - 8), juce::jmax (0, strip - 8), juce::Justification::topLeft, true);
}

void GridTile::drawName (juce::Graphics& g, juce::Colour textColour) const
{
    const auto strip = juce::jmin (getHeight(), 16);
    g.setColour (textColour);
    g.setFont (juce::Font (14.0f));
    g.drawText (name, 4, strip + 4, juce::jmax (0, getWidth() - 8), juce::jmax (0, getHeight() - strip - 8),
                juce::Justification::centred, true);
}
