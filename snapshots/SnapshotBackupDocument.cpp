/*
 * Holds a backup file's snapshot list for editing. open and close replace the list and forget the
 * history. Edits go through perform as reversible steps in the history, whose forward and backward
 * edits reach the list only through apply, which announces each change. saved keeps the list as
 * last read or written, for hasUnsavedChanges.
 */
#include "snapshots/SnapshotBackupDocument.h"
#include "device/ListenerCalls.h"
#include "snapshots/SnapshotBackup.h"
#include "widgets/ReversibleChange.h"

juce::Result SnapshotBackupDocument::open (const juce::File& fileToOpen)
{
    juce::Array<SnapshotRecord> records;
    // The file is read first; on failure the open file, its list and its history stay as they
    // were.
    const auto result = SnapshotBackup::read (fileToOpen, records);
    if (result.failed())
        return result;

    file = fileToOpen;
    list.replace (records);
    // The freshly opened list counts as saved.
    saved = list;
    // The previous file's steps are forgotten so they can never be applied to the new list.
    history.forget();
    announce ([] (Listener& l) { l.snapshotsChanged(); });
    return result;
}

juce::Result SnapshotBackupDocument::saveToFile()
{
    if (! isOpen())
        return juce::Result::fail ("No backup is open.");

    const auto result = SnapshotBackup::write (list, file);
    // saved changes only on success, so after a failure hasUnsavedChanges stays true.
    if (result.wasOk())
        saved = list;
    return result;
}

void SnapshotBackupDocument::close()
{
    file = juce::File();
    list.clear();
    saved.clear();
    history.forget();
    announce ([] (Listener& l) { l.snapshotsChanged(); });
}

void SnapshotBackupDocument::move (int fromBank, int fromSlot, int toBank, int toSlot)
{
    perform (SnapshotStep::move (list, fromBank, fromSlot, toBank, toSlot));
}

void SnapshotBackupDocument::save (const SnapshotRecord& edited)
{
    perform (SnapshotStep::save (list, edited));
}

void SnapshotBackupDocument::remove (int bank, int slot)
{
    perform (SnapshotStep::remove (list, bank, slot));
}

void SnapshotBackupDocument::undo()
{
    history.undo();
}

void SnapshotBackupDocument::redo()
{
    history.redo();
}

void SnapshotBackupDocument::perform (const std::optional<SnapshotStep>& step)
{
    // An empty step, or no open file, adds nothing to the history.
    if (step && isOpen())
        history.perform (std::make_unique<ReversibleChange<SnapshotEdit>> ([this] (const SnapshotEdit& edit) { apply (edit); },
                                                                          step->forward, step->backward),
                         step->name);
}

void SnapshotBackupDocument::apply (const SnapshotEdit& edit)
{
    // Runs for the first step, undo and redo alike, so listeners always hear snapshotsChanged,
    // then changeMade.
    edit.applyTo (list);
    announce ([] (Listener& l) { l.snapshotsChanged(); });
    announce ([] (Listener& l) { l.changeMade(); });
}

void SnapshotBackupDocument::announce (const std::function<void (Listener&)>& event)
{
    callListeners (listeners, event);
}
