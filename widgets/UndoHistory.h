#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

// One model's undo history, kept by the model's one writer. It may be told to
// forget from inside one of its own steps (a change the controller refused at
// once); it forgets when that step is over. Whatever shows it (the Undo and
// Redo buttons) listens to its UndoManager. Message thread only.
class UndoHistory
{
public:
    UndoHistory() = default;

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

    // The listener hears of the manager's state at once, and again after every
    // step and every forget, before the call that changed it returns.
    void addListener (juce::ChangeListener* listener);
    void removeListener (juce::ChangeListener* listener);

private:
    void step (const std::function<void()>& action);
    void announce();

    juce::UndoManager manager;
    bool inStep = false;
    bool forgetAfterStep = false;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};
