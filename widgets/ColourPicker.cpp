/*
 * Shows six swatch buttons in one radio group and keeps the selected colour's text. A click on a
 * swatch reports that swatch's text through onColourChange. setSelectedColour only sets the
 * toggles and sends no notification. Labels and colours come from Palette::entries, and the text
 * each swatch reports comes from Palette::hexes().
 */
#include "widgets/ColourPicker.h"
#include "widgets/Theme.h"

namespace
{
    const juce::String& hexOf (int index)
    {
        return Palette::hexes().getReference (index);
    }

    ColourPickerButton swatchFor (Palette::Index index)
    {
        // The RRGGBB text gets an opaque "FF" alpha in front, so the swatch colour is read as
        // FFRRGGBB.
        return { Palette::entries[(size_t) index].name, juce::Colour::fromString (juce::String ("FF") + Palette::entries[(size_t) index].hex) };
    }
}

ColourPicker::ColourPicker (const juce::String& captionText)
    : swatches { swatchFor (Palette::white), swatchFor (Palette::red), swatchFor (Palette::orange),
                 swatchFor (Palette::blue), swatchFor (Palette::green), swatchFor (Palette::purple) },
      caption (captionText)
{
    for (int i = 0; i < numSwatches; ++i)
    {
        auto& swatch = swatches[(size_t) i];
        // The reference to the array element stays valid because the picker cannot be copied and
        // the array never moves.
        swatch.onClick = [this, &swatch, i] { swatchClicked (swatch, hexOf (i)); };
        swatch.setRadioGroupId (radioGroup);
    }

    // This runs before any onColourChange is set, so the default "FFFFFF" only switches on its
    // matching swatch, if there is one.
    setSelectedColour (selectedColour);

    for (auto& swatch : swatches)
        addAndMakeVisible (swatch);
}

const juce::String& ColourPicker::getSwatchHex (int index)
{
    jassert (index >= 0 && index < numSwatches);
    // In release builds an out-of-range index is clamped, for example 9 gives swatch 5 and -1
    // gives swatch 0.
    return hexOf (juce::jlimit (0, numSwatches - 1, index));
}

void ColourPicker::setSelectedColour (const juce::String& hex)
{
    selectedColour = hex;

    for (int i = 0; i < numSwatches; ++i)
        swatches[(size_t) i].setToggleState (hex == hexOf (i), juce::dontSendNotification);
}

void ColourPicker::swatchClicked (ColourPickerButton& swatch, const juce::String& hex)
{
    // The radio group also calls the swatch it has just turned off; only the one turned on reports.
    if (! swatch.getToggleState())
        return;

    selectedColour = hex;

    if (onColourChange)
        onColourChange (hex);
}

void ColourPicker::paint (juce::Graphics& g)
{
    if (caption.isEmpty())
        return;

    g.setFont (juce::Font (14.0f));
    g.setColour (juce::Colour (0xFF778899));
    // The caption fills the strip from y 4 to y 20, and resized() keeps the swatches below y 26.
    g.drawText (caption, 0, 4, getWidth(), 16, juce::Justification::topLeft, true);
}

void ColourPicker::resized()
{
    const auto top = caption.isNotEmpty() ? 26 : 0;
    // Swatches are square and sized from the width only: a width of 300 gives cells of 50,
    // swatches of 40, and x positions 0, 50, ... 250.
    const auto cell = getWidth() / numSwatches;
    const auto size = static_cast<int> (cell * 0.8);

    for (int k = 0; k < numSwatches; ++k)
        swatches[(size_t) k].setBounds (k * cell, top, size, size);
}
