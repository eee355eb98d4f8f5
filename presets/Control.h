#pragma once

#include "widgets/PressableTile.h"

// The tile of one control on the preset view's grid: the type in the top
// strip, the name in the body, the body's inner rectangle in the control's
// colour at alpha 0x77 (opaque grey without a colour). It copies its record's
// texts when created; the view rebuilds tiles after every change.
// Message thread only.
class Control : public PressableTile
{
public:
    // `recordIndex` is the record's place in the control list.
    Control (int page, int slotIndex, const juce::String& name, const juce::String& type,
             const juce::String& colour, juce::Rectangle<int> bounds, int recordIndex = -1);

    // "77" and the colour text read as hexadecimal ARGB; opaque grey for an empty text.
    static juce::Colour tileColour (const juce::String& colourText);

    int getPage() const noexcept                 { return page; }
    int getSlotIndex() const noexcept            { return slotIndex; }
    int getRecordIndex() const noexcept          { return recordIndex; }
    const juce::String& getControlName() const noexcept { return name; }
    const juce::String& getType() const noexcept { return type; }
    juce::Colour getColour() const noexcept      { return colour; }
    bool isHovered() const noexcept              { return hovered; }
    bool isHighlighted() const noexcept          { return highlighted; }

    void setHighlighted (bool shouldBeHighlighted);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    const int page;
    const int slotIndex;
    const juce::String name;
    const juce::Colour colour;
    const juce::String type;
    const int recordIndex;
    bool hovered = false;
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Control)
};
