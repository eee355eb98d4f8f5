#pragma once

#include "widgets/PressableTile.h"

#include <functional>

// One stored snapshot on the snapshot view's grid: a coloured tile over its cell
// showing position and name, which the user drags to another cell or clicks to
// edit. The view decodes bank and slot from the component ID (bank * 36 + slot).
// Message thread only.
class Snapshot : public PressableTile
{
public:
    Snapshot (int bank, int slot, const juce::String& name, const juce::String& colour, juce::Rectangle<int> bounds);

    // Called while the tile is dragged, with its slot and its centre in the parent's coordinates.
    std::function<void (int, int, int)> onDrag;

    void setHighlighted (bool shouldBeHighlighted);

    int getBank() const noexcept                    { return bank; }
    int getSlot() const noexcept                    { return slot; }
    const juce::String& getSnapshotName() const     { return name; }
    const juce::String& getPositionLabel() const    { return positionLabel; }
    juce::Colour getColour() const noexcept         { return colour; }
    bool isHovered() const noexcept                 { return hovered; }
    bool isHighlighted() const noexcept             { return highlighted; }

    // "77" + RRGGBB read as ARGB; opaque grey when the text is empty.
    static juce::Colour tileColour (const juce::String& colourText);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    int bank;
    int slot;
    juce::String name;
    juce::String positionLabel;
    juce::Colour colour;
    juce::ComponentDragger dragger;
    bool hovered = false;
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Snapshot)
};
