#pragma once

#include "snapshots/SnapshotLibrarian.h"
#include "snapshots/SnapshotRestoreProgress.h"
#include "snapshots/SnapshotView.h"
#include "widgets/UserDialogs.h"

#include <memory>

// The user's side of "Back up" and "Restore": the file choosers, the question
// before a restore, the progress window over the host while any restore runs
// (the button's, or its undo or redo), and what the user is told at the end.
// The librarian does the restore itself. Message thread only.
class SnapshotBackupFlow : private SnapshotLibrarian::Listener
{
public:
    // host is the component the restore's progress window covers; all outlive the flow.
    SnapshotBackupFlow (SnapshotLibrarian& librarian, SnapshotView& view, UserDialogs& dialogs, juce::Component& host);
    ~SnapshotBackupFlow() override;

    // The buttons in the view's bottom strip.
    void backUp();
    void restore();
    // The restore of a file chosen elsewhere (the library): the same question first.
    void restore (const juce::File& file);

    // Where "Back up" offers to save: the library folder; Documents when unset.
    std::function<juce::File()> libraryFolder;

    // While a restore runs.
    SnapshotRestoreProgress* getRestoreProgress() noexcept { return progress.get(); }

private:
    void restoreStarted() override;
    void restoreProgressed (const SnapshotRestore& run) override;
    void restoreFinished (const SnapshotRestore& run, const juce::String& label) override;
    void closeProgress();

    SnapshotLibrarian& librarian;
    SnapshotView& view;
    UserDialogs& dialogs;
    juce::Component& host;
    std::unique_ptr<SnapshotRestoreProgress> progress;

    JUCE_DECLARE_NON_COPYABLE (SnapshotBackupFlow)
};
