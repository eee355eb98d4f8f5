#include "presets/Control.h"
#include "widgets/Theme.h"
#include "widgets/TileText.h"

Control::Control (int pageNumber, int cellIndex, const juce::String& controlName, const juce::String& controlType,
                  const juce::String& colourText, juce::Rectangle<int> bounds, int indexInList)
    : page (pageNumber),
      slotIndex (cellIndex),
      name (controlName),
      colour (tileColour (colourText)),
      type (controlType),
      recordIndex (indexInList)
{
    setComponentID (juce::String (page * 36 + slotIndex));
    setName (controlComponentName);
    setTitle (name.isNotEmpty() ? name : type);
    setBounds (bounds);
}

juce::Colour Control::tileColour (const juce::String& colourText)
{
    if (colourText.isEmpty())
        return juce::Colour (0xFF808080);

    return juce::Colour ((juce::uint32) ("77" + colourText).getHexValue32());
}

void Control::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    repaint();
}

void Control::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const auto w = getWidth();
    const auto h = getHeight();
    const auto strip = juce::jmin (h, 16);
    const juce::Rectangle<float> body (0.0f, (float) strip, (float) w, (float) (h - strip));

    g.fillAll (background);

    const auto fill = highlighted ? colour.darker (0.4f) : (hovered ? colour.brighter (0.4f) : colour);

    if (highlighted)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (body, 3.0f);
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (body, 3.0f, 2.0f);
    }
    else
    {
        g.setColour (background);
        g.fillRoundedRectangle (body, 3.0f);
        g.setColour (fill);
        g.fillRoundedRectangle (juce::Rectangle<int> (8, strip + 8, juce::jmax (0, w - 16), juce::jmax (0, h - strip - 16)).toFloat(), 3.0f);
    }

    // The type stands on the background strip, the name on the tile.
    g.setColour (TileText::colourOn (background, background));
    g.setFont (juce::Font (12.0f));
    g.drawText (type, 4, 4, juce::jmax (0, w - 8), juce::jmax (0, strip - 8), juce::Justification::topLeft, true);
    g.setColour (TileText::colourOn (fill, background));
    g.setFont (juce::Font (14.0f));
    g.drawText (name, 4, strip + 4, juce::jmax (0, w - 8), juce::jmax (0, h - strip - 8), juce::Justification::centred, true);
}

void Control::resized()
{
}

void Control::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Control::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}
