#pragma once

#include "widgets/PressableTile.h"

// A coloured tile on a cell of the grid: a preset control or a snapshot. It
// copies its record's place and texts when created (views rebuild tiles after
// every change) and takes its record's colour at alpha 0x77 as its fill.
// Message thread only.
class GridTile : public PressableTile
{
public:
    // `page` is the preset page or the snapshot bank, both 0-based.
    GridTile (const juce::String& tileComponentName, int page, int cell, const juce::String& name,
              const juce::String& colourText, juce::Rectangle<int> bounds);

    // "77" and the colour text read as hexadecimal ARGB; opaque grey for an empty text.
    static juce::Colour tileColour (const juce::String& colourText);

    int getPage() const noexcept                    { return page; }
    int getCell() const noexcept                    { return cell; }
    const juce::String& getTileName() const noexcept { return name; }
    juce::Colour getColour() const noexcept         { return colour; }

    void resized() override {}

protected:
    // The colour as it shows now: darker while marked as a drop target, brighter while hovered.
    juce::Colour currentFill() const;
    juce::Colour backgroundColour() const;

    // The small text of the top strip and the name centred below it.
    void drawCaption (juce::Graphics& g, const juce::String& text, juce::Colour textColour) const;
    void drawName (juce::Graphics& g, juce::Colour textColour) const;

private:
    const int page;
    const int cell;
    const juce::String name;
    const juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE (GridTile)
};
