#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <utility>

// One step of a model's undo history: an edit and the edit that takes it
// back, both made by the model's one writer through `apply`. Performing
// applies the first, undoing the second. Message thread only.
template <typename Edit>
class ReversibleChange : public juce::UndoableAction
{
public:
    ReversibleChange (std::function<void (const Edit&)> applyEdit, Edit forwardEdit, Edit backwardEdit)
        : apply (std::move (applyEdit)), forward (std::move (forwardEdit)), backward (std::move (backwardEdit))
    {
    }

    bool perform() override
    {
        apply (forward);
        return true;
    }

    bool undo() override
    {
        apply (backward);
        return true;
    }

    int getSizeInUnits() override { return 1; }

private:
    std::function<void (const Edit&)> apply;
    Edit forward;
    Edit backward;
};
