#pragma once

#include "snapshots/SnapshotRecord.h"
#include "widgets/RecordEditor.h"

#include <functional>

// The snapshot editor, shown by the snapshot view over its whole area: position
// (read-only), name and colour, and "Remove", "Cancel", "Save". It edits a copy
// of the record, known by its bank and slot; Save and Remove only ask (the
// librarian makes the change and sends it). Message thread only.
class SnapshotDetail : public RecordEditor
{
public:
    SnapshotDetail();

    // Called once for every "Save", after the editor closed, with the record as edited.
    std::function<void (const SnapshotRecord& edited)> onSaveRequested;
    // Called once for every "Remove", after the editor closed, with the record's place.
    std::function<void (int bank, int slot)> onRemoveRequested;

    // Loads a copy of a record into the editor; the view shows the editor right after.
    void setSnapshot (const SnapshotRecord& record);

    TextInput& getProgramInfo() noexcept { return programInfo; }

    // The copy with the fields' values as they are now.
    SnapshotRecord getEdited() const;

private:
    void saveRequested() override;
    void removeRequested() override;

    SnapshotRecord original;
    TextInput programInfo { "Program info", false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotDetail)
};
