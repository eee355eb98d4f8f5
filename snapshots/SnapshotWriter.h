#pragma once

#include "snapshots/SnapshotList.h"
#include "snapshots/SnapshotRestore.h"

#include <juce_events/juce_events.h>

// What the snapshot view shows and edits through: the one writer of a
// snapshot list, either the controller's (SnapshotLibrarian, which sends each
// change) or a backup file's opened in the app (SnapshotBackupDocument, which
// changes only its own list). Each owns its list and its undo history.
// All operations run on the message thread.
class SnapshotWriter
{
public:
    // What a writer announces, each at once from the call that caused it.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The list changed: a step or its undo or redo, or a whole list read.
        virtual void snapshotsChanged() {}
        // A change of the user's was made: what was said of an earlier one no longer holds.
        virtual void changeMade() {}
        // The controller refused a change or never answered: its confirmed
        // snapshots are back, its list is asked for again, and no step is left.
        virtual void changeFailed() {}
        // The controller's snapshots changed under the history: its steps are gone.
        virtual void historyLost() {}
        // A restore (the Restore button's, or its undo or redo) started, took a
        // step or ended; only the controller's writer restores.
        virtual void restoreStarted() {}
        virtual void restoreProgressed (const SnapshotRestore& /*run*/) {}
        // label names what was restored (a backup file, or the snapshots before one).
        virtual void restoreFinished (const SnapshotRestore& /*run*/, const juce::String& /*label*/) {}
    };

    virtual ~SnapshotWriter() = default;

    // The snapshots as the view shows them; only the writer changes them.
    virtual const SnapshotList& getList() const noexcept = 0;

    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;

    // The Undo and Redo buttons follow the history (see UndoHistory::addListener).
    virtual void addHistoryListener (juce::ChangeListener* listener) = 0;
    virtual void removeHistoryListener (juce::ChangeListener* listener) = 0;

    // The bank the user chose to look at.
    virtual void selectBank (int bank) = 0;

    // The view's requests, each one step of the history.
    virtual void move (int fromBank, int fromSlot, int toBank, int toSlot) = 0;
    virtual void save (const SnapshotRecord& edited) = 0;
    virtual void remove (int bank, int slot) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
};
