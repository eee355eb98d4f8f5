#include "widgets/UndoHistory.h"

UndoHistory::UndoHistory (UndoButtons& undoButtons)
    : buttons (undoButtons)
{
    buttons.showState (manager);
}

void UndoHistory::perform (std::unique_ptr<juce::UndoableAction> action, const juce::String& name)
{
    step ([&]
    {
        manager.beginNewTransaction (name);
        manager.perform (action.release());
    });
}

void UndoHistory::undo()
{
    step ([this] { manager.undo(); });
}

void UndoHistory::redo()
{
    step ([this] { manager.redo(); });
}

void UndoHistory::step (const std::function<void()>& action)
{
    {
        const juce::ScopedValueSetter<bool> stepping (inStep, true);
        action();
    }

    // The manager still held the step while it ran.
    if (std::exchange (forgetAfterStep, false))
        manager.clearUndoHistory();
    buttons.showState (manager);
}

bool UndoHistory::forget()
{
    const auto hadSteps = manager.canUndo() || manager.canRedo();

    if (inStep)
        forgetAfterStep = true;
    else
        manager.clearUndoHistory();

    buttons.showState (manager);
    return hadSteps;
}
