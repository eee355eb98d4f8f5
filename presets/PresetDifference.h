#pragma once

#include "presets/ControlList.h"

#include <vector>

// What sending a preset would change on the controller, control by control.
// A control is known by its id, which gives its page and place: the same id in
// both presets is the same control, renamed or recoloured (or both) when its
// name or colour differs; an id only the preset to send has is added, one only
// the controller's has is removed. A control removed in an editor counts as
// absent. Names compare exactly, colours without regard to case. Plain data,
// any thread.
class PresetDifference
{
public:
    enum class Kind { added, removed, renamed, recoloured, renamedAndRecoloured };

    struct Change
    {
        int page = 0;
        int slot = 0;
        Kind kind = Kind::added;
        ControlRecord toSend, onController;   // empty where the control is absent
    };

    PresetDifference (const ControlList& toSend, const ControlList& onController);

    // By page, then place.
    const std::vector<Change>& getChanges() const noexcept { return changes; }
    bool isEmpty() const noexcept { return changes.empty(); }

    // One line a change: "1-03 renamed \"Cutoff\" to \"Filter\"".
    static juce::String describe (const Change& change);
    // At most maxLines lines, then "and 4 more changes".
    juce::String describeAll (int maxLines) const;

private:
    std::vector<Change> changes;
};
