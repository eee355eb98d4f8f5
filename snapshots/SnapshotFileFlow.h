#pragma once

#include "snapshots/SnapshotBackupDocument.h"
#include "snapshots/SnapshotView.h"
#include "widgets/UserDialogs.h"

// The user's side of a backup file looked at and edited in the app, with or
// without the controller: "Open backup..." (the file chooser, a refusal's
// reason), "Save" (what became of it), the way back to the controller's
// snapshots, and the question before unsaved edits would go (switching back,
// opening another file, quitting). The document does the file work; the view
// follows it while its file is shown. Message thread only.
class SnapshotFileFlow : private SnapshotWriter::Listener
{
public:
    static constexpr const char* openTitle = "Open backup";
    static constexpr const char* saveTitle = "Save backup";
    static constexpr const char* discardText = "Discard";
    static constexpr const char* keepEditingText = "Keep editing";

    // All outlive the flow; controller is the writer shown when no file is.
    SnapshotFileFlow (SnapshotBackupDocument& document, SnapshotWriter& controller, SnapshotView& view, UserDialogs& dialogs);
    ~SnapshotFileFlow() override;

    // The header's buttons.
    void openBackup();
    // The same for a file chosen elsewhere (the library).
    void openBackup (const juce::File& file);
    void saveBackup();
    void showController();

    // On a close request: true when nothing unsaved would be lost, or the user
    // chose to discard it; false keeps the app running. Another close request
    // while the question is open asks nothing more and quits nothing.
    bool mayQuit();

private:
    // Opens the file once any unsaved edits may go.
    void openChecked (const juce::File& file);
    void snapshotsChanged() override { showSource(); }

    // Asks before unsaved edits are dropped; true when there are none or the user discards them.
    bool mayDropEdits (const juce::String& title, const juce::String& whatFollows);
    void showSource();

    SnapshotBackupDocument& document;
    SnapshotWriter& controller;
    SnapshotView& view;
    UserDialogs& dialogs;
    bool askingToQuit = false;

    JUCE_DECLARE_NON_COPYABLE (SnapshotFileFlow)
};
