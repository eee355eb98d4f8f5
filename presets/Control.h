#pragma once

#include "widgets/GridTile.h"

// The tile of one control on the preset view's grid: the type in the top
// strip, the name in the body, the body's inner rectangle in the control's
// colour at alpha 0x77 (opaque grey without a colour).
// Message thread only.
class Control : public GridTile
{
public:
    Control (int page, int slotIndex, const juce::String& name, const juce::String& type,
             const juce::String& colour, juce::Rectangle<int> bounds);

    int getSlotIndex() const noexcept                   { return getCell(); }
    const juce::String& getControlName() const noexcept { return getTileName(); }
    const juce::String& getType() const noexcept        { return type; }

    void paint (juce::Graphics& g) override;

private:
    const juce::String type;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Control)
};
