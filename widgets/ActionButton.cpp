#include "widgets/ActionButton.h"

ActionButton::ActionButton (const juce::String& textAndName)
{
    setName (textAndName);
    setButtonText (textAndName);
}

ActionButton::~ActionButton() = default;
