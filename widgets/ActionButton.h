#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The push button of the editor panels and the undo strip. Return or Space
// presses it when it has the keyboard focus. Presses reach the owner through
// onClick only; the component name, its text, is for tests and debugging.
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
