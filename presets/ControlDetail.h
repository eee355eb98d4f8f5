#pragma once

#include "presets/ControlRecord.h"
#include "widgets/RecordEditor.h"

#include <functional>

// The editor panel for one control of the current preset: name, colour, and
// "Remove", "Cancel", "Save". It lies hidden over the whole preset view and
// edits a copy of the control, known by its page and slot; Save and Remove
// only ask (the preset's edit history makes the change).
// Message thread only.
class ControlDetail : public RecordEditor
{
public:
    ControlDetail();

    // Called once for every "Save", after the panel closed, with the control's
    // place and the name and colour to give it.
    std::function<void (int page, int slot, const juce::String& name, const juce::String& colour)> onSaveRequested;
    // Called once for every "Remove", after the panel closed, with the control's place.
    std::function<void (int page, int slot)> onRemoveRequested;

    // Loads a copy of the record and fills the fields; does not show the panel.
    void loadRecord (const ControlRecord& record);

    // The copy with the fields' values as they are now.
    ControlRecord getEdited() const;

private:
    void saveRequested() override;
    void removeRequested() override;

    ControlRecord original;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlDetail)
};
