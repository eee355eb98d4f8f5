/*
 * Puts a read-only position field above the record editor's fields; setSnapshot loads the record
 * and shows its position, bank 0 slot 4 as "1-05".
 */
#include "snapshots/SnapshotDetail.h"

SnapshotDetail::SnapshotDetail()
    : RecordEditorFor ("Snapshot name")
{
    addFieldAbove (programInfo);
}

void SnapshotDetail::setSnapshot (const SnapshotRecord& record)
{
    load (record);
    programInfo.setText (juce::String::formatted ("%d-%02d", record.bankNumber + 1, record.slot + 1),
                         juce::dontSendNotification);
}
