#pragma once

#include "snapshots/SnapshotStep.h"
#include "snapshots/SnapshotWriter.h"
#include "widgets/UndoHistory.h"

// A snapshot backup file (*.qsn) opened in the app, with or without the
// controller: the one writer of its own snapshot list, which it edits as the
// controller's store is edited (moves and swaps, renames, recolours,
// removals, in an undo history of its own) and sends nowhere. The file
// commands take the chosen file and say what became of it; no dialog.
// All operations run on the message thread.
class SnapshotBackupDocument : public SnapshotWriter
{
public:
    SnapshotBackupDocument() = default;

    // Reads the backup (SnapshotBackup::read) and shows it in place of
    // whatever was open, with a new history. A file that is not a backup, or
    // is too large, is refused with the reason and changes nothing.
    juce::Result open (const juce::File& file);

    // Writes the list back to the file it came from through the checked save,
    // in the format restores and older versions read. A failure keeps the
    // edits unsaved and says why.
    juce::Result saveToFile();

    // Forgets the file, its list and its history.
    void close();

    bool isOpen() const noexcept                { return file != juce::File(); }
    const juce::File& getFile() const noexcept  { return file; }

    // Whether the list differs from what the file held when opened or last saved.
    bool hasUnsavedChanges() const              { return isOpen() && ! list.holdsSameAs (saved); }

    const SnapshotList& getList() const noexcept override { return list; }

    void addListener (Listener* listener) override    { listeners.add (listener); }
    void removeListener (Listener* listener) override { listeners.remove (listener); }
    void addHistoryListener (juce::ChangeListener* listener) override    { history.addListener (listener); }
    void removeHistoryListener (juce::ChangeListener* listener) override { history.removeListener (listener); }

    // Only shown: a file has no bank to select.
    void selectBank (int) override {}

    void move (int fromBank, int fromSlot, int toBank, int toSlot) override;
    void save (const SnapshotRecord& edited) override;
    void remove (int bank, int slot) override;
    void undo() override;
    void redo() override;

    const UndoHistory& getHistory() const noexcept { return history; }

private:
    void perform (const std::optional<SnapshotStep>& step);
    void apply (const SnapshotEdit& edit);
    void announce (const std::function<void (Listener&)>& event);

    juce::File file;
    SnapshotList list;
    SnapshotList saved; // what the file holds as far as the app knows
    UndoHistory history;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotBackupDocument)
};
