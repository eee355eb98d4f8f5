#pragma once

#include "widgets/GridCell.h"

// One cell of the 6 x 6 grid that the preset view and the snapshot view lay
// out: a dashed rounded outline with its caption "page-cell" ("1-01" ...),
// brighter while hovered, or filled and framed in white while highlighted as
// a drop target. Page means bank in the snapshot view.
// Message thread only.
class Slot : public GridCell
{
public:
    Slot();

    // Both 0-based; the caption shows them 1-based. Clears the highlight.
    void setup (int page, int index);

    int getPage() const noexcept             { return page; }
    int getIndex() const noexcept            { return index; }
    const juce::String& getLabel() const noexcept { return label; }

    // "%d-%02d" of page + 1 and index + 1.
    static juce::String caption (int page, int index);

    // Six equal columns and rows, 8 px apart: the grid both views lay their cells on.
    static void setUpGrid (juce::Grid& grid);

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr juce::uint32 outlineGrey = 0xFF808080;

private:
    int page = -1;
    int index = -1;
    juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slot)
};
