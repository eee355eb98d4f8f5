#pragma once

#include "snapshots/SnapshotBackupDocument.h"
#include "snapshots/SnapshotDifferencePanel.h"
#include "snapshots/SnapshotLibrarian.h"
#include "snapshots/SnapshotView.h"
#include "widgets/UserDialogs.h"

// The user's side of "Compare with controller" while a backup file is shown:
// the marks on the view and the list beside it, kept up to date as the file
// or the controller's snapshots change, and "Restore..." of the whole file,
// its ticked banks or its ticked places, asked about first with what it
// writes and clears. The librarian restores (only what differs, one undoable
// step, with the backup flow's progress window); the comparison ends when the
// file is no longer shown. Message thread only.
class SnapshotCompareFlow : private SnapshotWriter::Listener
{
public:
    static constexpr const char* compareTitle = "Compare with controller";
    static constexpr const char* restoreTitle = "Restore from file";

    // All outlive the flow.
    SnapshotCompareFlow (SnapshotBackupDocument& document, SnapshotLibrarian& librarian, SnapshotView& view, UserDialogs& dialogs);
    ~SnapshotCompareFlow() override;

    // The strip's button.
    void compare();
    // The panel's "Restore...", of what is ticked there (the whole file while nothing is).
    void restoreChosen();
    void close();

    bool isComparing() const noexcept { return comparing; }
    const SnapshotDifference& getDifference() const noexcept { return difference; }
    SnapshotDifferencePanel& getPanel() noexcept { return panel; }

private:
    void snapshotsChanged() override { update(); }
    void update();

    SnapshotBackupDocument& document;
    SnapshotLibrarian& librarian;
    SnapshotView& view;
    UserDialogs& dialogs;
    SnapshotDifferencePanel panel;
    SnapshotDifference difference;
    bool comparing = false;

    JUCE_DECLARE_NON_COPYABLE (SnapshotCompareFlow)
};
