#pragma once

#include "widgets/GridCell.h"

#include <functional>

// A grid tile that acts like a button for the keyboard and for accessibility:
// it takes the keyboard focus (Tab), shows it with an outline, and Return or
// Space does what a click on it does, as does the screen reader's press action.
// Its accessible name is its title. Message thread only.
class PressableTile : public GridCell
{
public:
    PressableTile();

    // What a click on the tile does; the owning view sets it.
    std::function<void()> onPress;

    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void press();

    JUCE_DECLARE_NON_COPYABLE (PressableTile)
};
