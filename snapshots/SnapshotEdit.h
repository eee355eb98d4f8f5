#pragma once

#include "snapshots/SnapshotList.h"

// One change of the controller's snapshot store as the app asks for it: a
// move (a swap when the target is taken), a record stored at its place, a
// place emptied, or a whole store written (a restore). Plain data; any thread.
struct SnapshotEdit
{
    enum class Kind { move, store, remove, restore };

    Kind kind = Kind::store;
    int fromBank = 0, fromSlot = 0, toBank = 0, toSlot = 0;   // move
    SnapshotRecord record;                                    // store; remove: the place
    juce::Array<SnapshotRecord> records;                      // restore: every record afterwards
    juce::String label;                                       // restore: what the user is told was restored
    bool onlyChanges = false;                                 // restore: leave places that already hold their record

    static SnapshotEdit move (int fromBank, int fromSlot, int toBank, int toSlot);
    static SnapshotEdit store (const SnapshotRecord& record);
    static SnapshotEdit remove (int bank, int slot);
    static SnapshotEdit restore (const juce::Array<SnapshotRecord>& records);

    // Makes the edit on a list as the controller makes it on its store.
    void applyTo (SnapshotList& list) const;
};
