#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One square swatch of the colour picker. It toggles on click; the picker puts
// all six in one radio group. A frame in the swatch's own colour marks the
// selected swatch and the one under the mouse. Return or Space chooses the
// focused swatch.
// Message thread only.
class ColourPickerButton : public juce::Button
{
public:
    ColourPickerButton (const juce::String& name, juce::Colour colour);

    juce::Colour getColour() const noexcept { return colour; }

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourPickerButton)
};
