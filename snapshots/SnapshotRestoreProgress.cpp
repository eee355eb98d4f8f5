/*
 * Draws a centred box over a dimmed window, holding a title, a bar, a status line and Cancel. The
 * owner pushes the fraction and the text through setProgress. Both the button and Escape call
 * onCancel when it is set.
 */
#include "snapshots/SnapshotRestoreProgress.h"

SnapshotRestoreProgress::SnapshotRestoreProgress()
{
    setName ("Restore progress");
    title.setFont (juce::Font (16.0f, juce::Font::bold));
    cancelButton.setName ("Cancel restore");
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };

    addAndMakeVisible (title);
    addAndMakeVisible (bar);
    addAndMakeVisible (status);
    addAndMakeVisible (cancelButton);
    setWantsKeyboardFocus (true);
}

void SnapshotRestoreProgress::setProgress (double fraction, const juce::String& text)
{
    // The bar reads this member, so clamping it here keeps the bar in range: 1.2 shows as full.
    progress = juce::jlimit (0.0, 1.0, fraction);
    status.setText (text, juce::dontSendNotification);
}

juce::Rectangle<int> SnapshotRestoreProgress::boxBounds() const
{
    // The box is at most 420 by 150, and shrinks to the component when the component is smaller.
    return getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth(), 420), juce::jmin (getHeight(), 150));
}

void SnapshotRestoreProgress::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.5f));
    const auto box = boxBounds().toFloat();
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colour (0xFF808080));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
}

void SnapshotRestoreProgress::resized()
{
    auto box = boxBounds().reduced (12);
    title.setBounds (box.removeFromTop (24));
    box.removeFromTop (6);
    bar.setBounds (box.removeFromTop (20));
    box.removeFromTop (6);
    status.setBounds (box.removeFromTop (24));
    cancelButton.setBounds (box.removeFromBottom (24).removeFromRight (104));
}

bool SnapshotRestoreProgress::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (onCancel)
            onCancel();
        // Escape is consumed even when no onCancel is set; other keys pass on.
        return true;
    }
    return false;
}
