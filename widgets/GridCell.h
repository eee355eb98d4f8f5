#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Anything that lies on a cell of the 6 x 6 grids: it knows whether the mouse
// is over it (it repaints brighter) and whether a drag marks it as the drop
// target. Message thread only.
class GridCell : public juce::Component
{
public:
    GridCell() = default;

    void setHighlighted (bool shouldBeHighlighted);

    bool isHovered() const noexcept     { return hovered; }
    bool isHighlighted() const noexcept { return highlighted; }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    bool hovered = false;
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE (GridCell)
};
