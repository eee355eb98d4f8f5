#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The push button of the editor panels. Its component name is its text, so a
// view that watches its descendants' mouse events can tell "Save", "Remove" and
// "Cancel" apart without holding pointers to the buttons. Return or Space
// presses it when it has the keyboard focus.
// Message thread only.
class ActionButton : public juce::TextButton
{
public:
    explicit ActionButton (const juce::String& textAndName);
    ~ActionButton() override;

    bool keyPressed (const juce::KeyPress& key) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActionButton)
};
