#pragma once

#include "snapshots/SnapshotRecord.h"
#include "widgets/RecordEditorFor.h"

// The snapshot editor, shown by the snapshot view over its whole area: position
// (read-only), name and colour, and "Remove", "Cancel", "Save". It edits a copy
// of the record, known by its bank and slot; Save and Remove only ask (the
// librarian makes the change and sends it). Message thread only.
class SnapshotDetail : public RecordEditorFor<SnapshotRecord, &SnapshotRecord::color>
{
public:
    SnapshotDetail();

    // Loads a copy of a record into the editor; the view shows the editor right after.
    void setSnapshot (const SnapshotRecord& record);

    TextInput& getProgramInfo() noexcept { return programInfo; }

private:
    TextInput programInfo { "Program info", false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotDetail)
};
