#pragma once

#include "widgets/GridTile.h"

#include <functional>

// One stored snapshot on the snapshot view's grid: a coloured tile over its cell
// showing position and name, which the user drags to another cell or clicks to
// edit. Message thread only.
class Snapshot : public GridTile
{
public:
    Snapshot (int bank, int slot, const juce::String& name, const juce::String& colour, juce::Rectangle<int> bounds);

    // Called while the tile is dragged, with its slot and its centre in the parent's coordinates.
    std::function<void (int, int, int)> onDrag;

    int getBank() const noexcept                    { return getPage(); }
    int getSlot() const noexcept                    { return getCell(); }
    const juce::String& getSnapshotName() const     { return getTileName(); }
    const juce::String& getPositionLabel() const    { return positionLabel; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    const juce::String positionLabel;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Snapshot)
};
