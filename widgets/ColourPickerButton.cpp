/*
 * Draws one swatch that toggles on click and takes Space as a click. Because clicking toggles the
 * state, JUCE's radio group turns the other swatches off.
 */
#include "widgets/ColourPickerButton.h"

ColourPickerButton::ColourPickerButton (const juce::String& name, juce::Colour swatchColour)
    : juce::Button (name),
      colour (swatchColour)
{
    setClickingTogglesState (true);
}

// It has no children, so there is nothing to lay out.
void ColourPickerButton::resized()
{
}

bool ColourPickerButton::keyPressed (const juce::KeyPress& key)
{
    // JUCE's buttons take Return only; Space chooses a swatch as it does a check box.
    if (isEnabled() && key.isKeyCode (juce::KeyPress::spaceKey))
    {
        triggerClick();
        return true;
    }

    // Any other key goes to juce::Button, which handles Return.
    return juce::Button::keyPressed (key);
}

void ColourPickerButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    g.setColour (colour);

    if (shouldDrawButtonAsHighlighted || getToggleState())
        g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f), 2.0f);

    g.fillRect (juce::Rectangle<int> (4, 4, getWidth() - 8, getHeight() - 8));
}
