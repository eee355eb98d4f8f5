/*
 * Builds the four kinds of snapshot edit, each factory filling only the fields its kind reads, and
 * replays an edit on a SnapshotList through the list's call of the same kind.
 */
#include "snapshots/SnapshotEdit.h"

SnapshotEdit SnapshotEdit::move (int fromBank, int fromSlot, int toBank, int toSlot)
{
    SnapshotEdit edit;
    edit.kind = Kind::move;
    edit.fromBank = fromBank;
    edit.fromSlot = fromSlot;
    edit.toBank = toBank;
    edit.toSlot = toSlot;
    return edit;
}

SnapshotEdit SnapshotEdit::store (const SnapshotRecord& record)
{
    SnapshotEdit edit;
    edit.kind = Kind::store;
    edit.record = record;
    return edit;
}

SnapshotEdit SnapshotEdit::remove (int bank, int slot)
{
    SnapshotEdit edit;
    edit.kind = Kind::remove;
    // The place travels in record with an empty name and color, so applyTo reads bank and slot
    // from the same field that a store uses.
    edit.record = { slot, bank, {}, {} };
    return edit;
}

SnapshotEdit SnapshotEdit::restore (const juce::Array<SnapshotRecord>& records)
{
    SnapshotEdit edit;
    edit.kind = Kind::restore;
    edit.records = records;
    return edit;
}

void SnapshotEdit::applyTo (SnapshotList& list) const
{
    switch (kind)
    {
        case Kind::move:    list.move (fromBank, fromSlot, toBank, toSlot); break;
        case Kind::store:   list.store (record); break;
        case Kind::remove:  list.remove (record.bankNumber, record.slot); break;
        case Kind::restore: list.replace (records); break;
    }
}
