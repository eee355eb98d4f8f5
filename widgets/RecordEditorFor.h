#pragma once

#include "widgets/RecordEditor.h"

#include <functional>

// The editor panel for one kind of record, which has a `name` and a colour
// text (`colourField`). It keeps a copy of the record, whose place is its key,
// and reports Save with that copy as edited and Remove with it as it was.
// Message thread only.
template <typename Record, juce::String Record::*colourField>
class RecordEditorFor : public RecordEditor
{
public:
    using RecordEditor::RecordEditor;

    // Called once for every "Save", after the panel closed, with the record as edited.
    std::function<void (const Record& edited)> onSaveRequested;
    // Called once for every "Remove", after the panel closed, with the record as it was.
    std::function<void (const Record& original)> onRemoveRequested;

    // Loads a copy of the record and fills the fields; the view shows the panel right after.
    void load (const Record& record)
    {
        original = record;
        open (record.name, record.*colourField);
    }

    // The copy with the fields' values as they are now.
    Record getEdited() const
    {
        auto edited = original;
        edited.name = getEditedName();
        edited.*colourField = getEditedColour();
        return edited;
    }

private:
    void saveRequested() override
    {
        if (onSaveRequested)
            onSaveRequested (getEdited());
    }

    void removeRequested() override
    {
        if (onRemoveRequested)
            onRemoveRequested (original);
    }

    Record original;
};
