#include "widgets/ActionButton.h"

ActionButton::ActionButton (const juce::String& textAndName)
{
    setName (textAndName);
    setButtonText (textAndName);
}

ActionButton::~ActionButton() = default;

bool ActionButton::keyPressed (const juce::KeyPress& key)
{
    // JUCE's buttons take Return only; Space presses a push button everywhere else.
    if (isEnabled() && key.isKeyCode (juce::KeyPress::spaceKey))
    {
        triggerClick();
        return true;
    }

    return juce::TextButton::keyPressed (key);
}
