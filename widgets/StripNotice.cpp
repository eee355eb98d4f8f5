/*
 * Shows a one-line orange notice and hides it while it has no text.
 */
#include "widgets/StripNotice.h"

StripNotice::StripNotice()
{
    setColour (juce::Label::textColourId, juce::Colour (0xFFF49500));
    setJustificationType (juce::Justification::centredLeft);
    setVisible (false);
}

void StripNotice::show (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
    setTooltip (text);
    // An empty text hides the label, though it still holds the empty text and tooltip.
    setVisible (text.isNotEmpty());
}
