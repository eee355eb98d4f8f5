/*
 * Gives a grid cell button behaviour. Return, Space and the accessibility press action all go
 * through press(), which calls onPress. Focus changes trigger a repaint, and paintOverChildren
 * draws the outline over any child components.
 */
#include "widgets/PressableTile.h"

PressableTile::PressableTile()
{
    setWantsKeyboardFocus (true);
}

void PressableTile::press()
{
    // The handler may rebuild the grid and delete this tile.
    if (auto handler = onPress)
        handler();
}

bool PressableTile::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey))
    {
        press();
        return true;
    }

    // Returning false passes any other key up to the parent component.
    return false;
}

void PressableTile::focusGained (FocusChangeType)
{
    repaint();
}

void PressableTile::focusLost (FocusChangeType)
{
    repaint();
}

void PressableTile::paintOverChildren (juce::Graphics& g)
{
    // With false, only focus on the tile itself counts; focus held by a child draws no outline.
    if (! hasKeyboardFocus (false))
        return;

    g.setColour (getLookAndFeel().findColour (juce::TextButton::buttonOnColourId));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 3.0f, 2.0f);
}

std::unique_ptr<juce::AccessibilityHandler> PressableTile::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { press(); }));
}
