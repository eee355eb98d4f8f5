#pragma once

#include "widgets/UndoButtons.h"

#include <functional>
#include <memory>

// One model's undo history, kept by the model's one writer: its steps, the
// Undo and Redo buttons that show it, and their keys. It may be told to
// forget from inside one of its own steps (a change the controller refused at
// once); it forgets when that step is over. Message thread only.
class UndoHistory
{
public:
    // The buttons show the history's state; their owner points them at undo and redo.
    explicit UndoHistory (UndoButtons& buttons);

    // Adds the step, named as the buttons' tooltips show it ("move of Verse A"), and performs it.
    void perform (std::unique_ptr<juce::UndoableAction> step, const juce::String& name);
    void undo();
    void redo();

    // Forgets every step; true when there was one to undo or redo.
    bool forget();

    bool canUndo() const { return manager.canUndo(); }
    bool canRedo() const { return manager.canRedo(); }
    juce::String getUndoDescription() const { return manager.getUndoDescription(); }
    juce::String getRedoDescription() const { return manager.getRedoDescription(); }

private:
    void step (const std::function<void()>& action);

    juce::UndoManager manager;
    UndoButtons& buttons;
    bool inStep = false;
    bool forgetAfterStep = false;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};
