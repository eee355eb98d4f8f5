#pragma once

#include "widgets/ActionButton.h"

#include <functional>

// "Undo" and "Redo" for a tab's bottom strip, side by side, each enabled only
// while there is something to undo or redo and with a tooltip naming it
// ("Undo move of Verse A"). They listen to the UndoManager of the history they
// show (see UndoHistory::addListener) and ask its writer through onUndo and
// onRedo. The tab passes its keys through handleKey, so Ctrl+Z, Ctrl+Shift+Z
// and Ctrl+Y do what the buttons do.
// Message thread only.
class UndoButtons : public juce::Component,
                    public juce::ChangeListener
{
public:
    UndoButtons();
    ~UndoButtons() override;

    std::function<void()> onUndo;
    std::function<void()> onRedo;

    // Takes the state of the history the buttons work on.
    void showState (const juce::UndoManager& history);
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Runs onUndo or onRedo for their keys; false for any other key.
    bool handleKey (const juce::KeyPress& key);

    static bool isUndoKey (const juce::KeyPress& key);
    static bool isRedoKey (const juce::KeyPress& key);

    ActionButton& getUndoButton() noexcept { return undoButton; }
    ActionButton& getRedoButton() noexcept { return redoButton; }

    void resized() override;

private:
    ActionButton undoButton { "Undo" };
    ActionButton redoButton { "Redo" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoButtons)
};
