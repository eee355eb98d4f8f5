/*
 * Two side-by-side buttons whose enabled state and tooltips follow an UndoManager.
 * changeListenerCallback hands the manager to showState, which also moves keyboard focus off a
 * button it has just disabled. Clicks and matching keys both go to onUndo and onRedo, skipped
 * while empty. handleKey still reports a matched key as handled when no callback is set.
 */
#include "widgets/UndoButtons.h"

UndoButtons::UndoButtons()
{
    undoButton.onClick = [this] { if (onUndo) onUndo(); };
    redoButton.onClick = [this] { if (onRedo) onRedo(); };
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
}

UndoButtons::~UndoButtons() = default;

void UndoButtons::showState (const juce::UndoManager& history)
{
    const auto canUndo = history.canUndo();
    const auto canRedo = history.canRedo();
    // Taken before enabling changes; true when either button or this component holds the focus.
    const auto hadFocus = hasKeyboardFocus (true);
    undoButton.setEnabled (canUndo);
    redoButton.setEnabled (canRedo);

    // A button disabled under the focus drops it altogether, and the keys with
    // it: hand it to the other button, or else back to the tab.
    if (hadFocus && ! hasKeyboardFocus (true))
    {
        // Redo is tried first, since after an undo the redo button is the one that has just been
        // enabled.
        if (canRedo || canUndo)
            (canRedo ? redoButton : undoButton).grabKeyboardFocus();
        else if (auto* tab = getParentComponent())
            tab->grabKeyboardFocus();
    }
    undoButton.setTooltip (canUndo ? "Undo " + history.getUndoDescription() : juce::String());
    redoButton.setTooltip (canRedo ? "Redo " + history.getRedoDescription() : juce::String());
}

void UndoButtons::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (const auto* history = dynamic_cast<const juce::UndoManager*> (source))
        showState (*history);
}

namespace
{
    // Letters come upper or lower case depending on the platform and Shift.
    bool isLetter (const juce::KeyPress& key, juce::juce_wchar letter)
    {
        return juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == letter;
    }
}

bool UndoButtons::isUndoKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Command is Cmd on macOS and Ctrl elsewhere; Shift or Alt rule out undo.
    return isLetter (key, 'Z') && mods.isCommandDown() && ! mods.isShiftDown() && ! mods.isAltDown();
}

bool UndoButtons::isRedoKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;
    // Alt rules out both. Shift picks Z for redo but rules out Y.
    return (isLetter (key, 'Z') && mods.isShiftDown()) || (isLetter (key, 'Y') && ! mods.isShiftDown());
}

bool UndoButtons::handleKey (const juce::KeyPress& key)
{
    if (isUndoKey (key))
    {
        if (onUndo)
            onUndo();
        return true;
    }

    if (isRedoKey (key))
    {
        if (onRedo)
            onRedo();
        return true;
    }

    return false;
}

void UndoButtons::resized()
{
    // Leaves an 8-pixel gap. For example, width 100 gives half 46 and puts redo at x 54; widths
    // under 8 give zero-width buttons.
    const auto half = juce::jmax (0, (getWidth() - 8) / 2);
    undoButton.setBounds (0, 0, half, getHeight());
    redoButton.setBounds (half + 8, 0, half, getHeight());
}
