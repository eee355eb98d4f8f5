#pragma once

#include "snapshots/SnapshotEdit.h"

#include <optional>

// One step of a snapshot history as the user asks for it on a list: the edit,
// the edit that takes it back, and the name the Undo and Redo buttons show
// ("swap of Intro and Verse A"). Both writers plan their steps here, so a
// backup file is edited as the controller's store is. Plain data; message thread.
struct SnapshotStep
{
    SnapshotEdit forward, backward;
    juce::String name;

    // Each is nothing when the request would change nothing on the list: an
    // empty source, a place outside the store, the same place, the same record.
    static std::optional<SnapshotStep> move (const SnapshotList& list, int fromBank, int fromSlot, int toBank, int toSlot);
    static std::optional<SnapshotStep> save (const SnapshotList& list, const SnapshotRecord& edited);
    static std::optional<SnapshotStep> remove (const SnapshotList& list, int bank, int slot);

    // The snapshot's name, or its place ("1-05") when it has none.
    static juce::String nameOf (const SnapshotList& list, int bank, int slot);
};
