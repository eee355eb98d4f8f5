#include "snapshots/SnapshotDetail.h"

SnapshotDetail::SnapshotDetail()
    : RecordEditor ("Snapshot name")
{
    addFieldAbove (programInfo);
}

void SnapshotDetail::setSnapshot (const SnapshotRecord& record)
{
    original = record;
    open (record.name, record.color);
    programInfo.setText (juce::String::formatted ("%d-%02d", record.bankNumber + 1, record.slot + 1),
                         juce::dontSendNotification);
}

SnapshotRecord SnapshotDetail::getEdited() const
{
    auto edited = original;
    edited.name = getEditedName();
    edited.color = getEditedColour();
    return edited;
}

void SnapshotDetail::saveRequested()
{
    if (onSaveRequested)
        onSaveRequested (getEdited());
}

void SnapshotDetail::removeRequested()
{
    if (onRemoveRequested)
        onRemoveRequested (original.bankNumber, original.slot);
}
