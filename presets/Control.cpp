/*
 * Paints one control tile: the background, then a body below a top strip at most 16 pixels tall. A
 * highlighted tile fills the whole body with the current fill and outlines it in white. Otherwise
 * the body stays in the background colour, with the fill in a rectangle inset by 8 pixels. The
 * type is captioned on the strip and the name drawn on the body.
 */
#include "presets/Control.h"
#include "widgets/Theme.h"
#include "widgets/TileText.h"

Control::Control (int pageNumber, int cellIndex, const juce::String& controlName, const juce::String& controlType,
                  const juce::String& colourText, juce::Rectangle<int> bounds)
    : GridTile (controlComponentName, pageNumber, cellIndex, controlName, colourText, bounds),
      type (controlType)
{
    // A control without a name takes its type as the title.
    setTitle (controlName.isNotEmpty() ? controlName : type);
}

void Control::paint (juce::Graphics& g)
{
    const auto background = backgroundColour();
    const auto w = getWidth();
    const auto h = getHeight();
    // A tile shorter than 16 pixels is all strip, with an empty body; for example, h 12 gives
    // strip 12 and body height 0.
    const auto strip = juce::jmin (h, 16);
    const juce::Rectangle<float> body (0.0f, (float) strip, (float) w, (float) (h - strip));

    g.fillAll (background);

    const auto fill = currentFill();

    if (isHighlighted())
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
        // jmax keeps the inner rectangle from a negative size on small tiles. For example, w 40
        // and h 50 give strip 16 and an inner rectangle at 8, 24, sized 24 by 18.
        g.fillRoundedRectangle (juce::Rectangle<int> (8, strip + 8, juce::jmax (0, w - 16), juce::jmax (0, h - strip - 16)).toFloat(), 3.0f);
    }

    // The type stands on the background strip, the name on the tile.
    drawCaption (g, type, TileText::colourOn (background, background));
    drawName (g, TileText::colourOn (fill, background));
}
