#include "widgets/UndoHistory.h"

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
    announce();
}

bool UndoHistory::forget()
{
    const auto hadSteps = manager.canUndo() || manager.canRedo();

    if (inStep)
        forgetAfterStep = true;
    else
        manager.clearUndoHistory();

    announce();
    return hadSteps;
}

void UndoHistory::addListener (juce::ChangeListener* listener)
{
    manager.addChangeListener (listener);
    listener->changeListenerCallback (&manager);
}

void UndoHistory::removeListener (juce::ChangeListener* listener)
{
    manager.removeChangeListener (listener);
}

void UndoHistory::announce()
{
    // Now rather than from the message loop (the manager's own notice, which
    // this cancels): the buttons must not offer a step that is gone.
    manager.sendSynchronousChangeMessage();
}
