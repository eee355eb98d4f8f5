#pragma once

#include "presets/ControlRecord.h"
#include "widgets/RecordEditorFor.h"

// The editor panel for one control of the current preset: name, colour, and
// "Remove", "Cancel", "Save". It lies hidden over the whole preset view and
// edits a copy of the control, known by its page and slot; Save and Remove
// only ask (the preset's edit history makes the change).
// Message thread only.
class ControlDetail : public RecordEditorFor<ControlRecord, &ControlRecord::colour>
{
public:
    ControlDetail();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlDetail)
};
