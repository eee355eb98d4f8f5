/*
 * Connects the snapshot view's back-up and restore buttons to the librarian through user dialogs.
 * backUp writes the librarian's last confirmed list to a chosen file. restore reads a backup, asks
 * for confirmation with the counts of writes and clears from planRestore, then starts the
 * librarian's restore. As the librarian's listener, the flow shows a modal progress component over
 * host while the restore runs and reports how it ended. closeProgress removes that component, and
 * the destructor also calls it.
 */
#include "snapshots/SnapshotBackupFlow.h"
#include "device/SuggestedFile.h"
#include "snapshots/SnapshotBackup.h"

namespace
{
    const juce::String backUpTitle { "Back up snapshots" };
    const juce::String restoreTitle { "Restore snapshots" };
    const juce::String notReadYet { "The controller's snapshots have not been read yet. "
                                    "Connect the controller and wait until its snapshots are shown." };

    // Example: 1 gives "1 snapshot", and 0 or 2 give the plural form.
    juce::String plural (int n, const char* one, const char* many)
    {
        return juce::String (n) + " " + (n == 1 ? one : many);
    }
}

SnapshotBackupFlow::SnapshotBackupFlow (SnapshotLibrarian& l, SnapshotView& v, UserDialogs& d, juce::Component& h)
    : librarian (l), view (v), dialogs (d), host (h)
{
    view.onBackUp = [this] { backUp(); };
    view.onRestore = [this] { restore(); };
    // Removed again in the destructor.
    librarian.addListener (this);
}

SnapshotBackupFlow::~SnapshotBackupFlow()
{
    librarian.removeListener (this);
    closeProgress();
}

void SnapshotBackupFlow::backUp()
{
    // Until a list has been read, there is no confirmed list to back up.
    if (! librarian.hasReadList())
    {
        dialogs.showMessage (backUpTitle, notReadYet);
        return;
    }

    // With no libraryFolder callback, an empty folder is passed to SuggestedFile.
    auto file = dialogs.chooseFileToSave (backUpTitle, SnapshotBackup::filePatterns,
                                          SuggestedFile::inLibrary (libraryFolder != nullptr ? libraryFolder() : juce::File(),
                                                                    "Snapshots", "Snapshots", SnapshotBackup::fileExtension));
    // An empty file means the user cancelled the chooser.
    if (file == juce::File())
        return;

    // A missing or different extension is replaced: "mine" or "mine.txt" becomes "mine.qsn".
    if (! file.hasFileExtension (SnapshotBackup::fileExtension))
        file = file.withFileExtension (SnapshotBackup::fileExtension);

    const auto& confirmed = librarian.getLastConfirmed();
    const auto result = SnapshotBackup::write (confirmed, file);
    if (result.failed())
    {
        dialogs.showMessage (backUpTitle, "The backup could not be saved to " + file.getFullPathName() + ". "
                                          + result.getErrorMessage());
        return;
    }

    const auto count = confirmed.getRecords().size();
    view.showNotice ("Backed up " + plural (count, "snapshot", "snapshots") + " to " + file.getFileName() + ".");
}

void SnapshotBackupFlow::restore()
{
    // A restore that is already running makes this call do nothing, without a message.
    if (librarian.isRestoring())
        return;

    if (! librarian.hasReadList())
    {
        dialogs.showMessage (restoreTitle, notReadYet);
        return;
    }

    const auto file = dialogs.chooseFileToOpen (restoreTitle, SnapshotBackup::filePatterns);
    if (file == juce::File())
        return;

    // restore(file) repeats both checks because it can also be called on its own.
    restore (file);
}

void SnapshotBackupFlow::restore (const juce::File& file)
{
    if (librarian.isRestoring())
        return;

    if (! librarian.hasReadList())
    {
        dialogs.showMessage (restoreTitle, notReadYet);
        return;
    }

    juce::Array<SnapshotRecord> backup;
    // A file that fails to read stops here, before anything is planned or sent.
    const auto result = SnapshotBackup::read (file, backup);
    if (result.failed())
    {
        dialogs.showMessage (restoreTitle, file.getFileName() + " cannot be restored. " + result.getErrorMessage()
                                           + " Nothing was sent to the controller.");
        return;
    }

    // The plan is used only for the counts in the question; the restore itself is handed the
    // backup again.
    const auto steps = librarian.planRestore (backup);
    const auto writes = SnapshotRestore::countOf (steps, SnapshotRestore::Step::Kind::write);
    const auto clears = SnapshotRestore::countOf (steps, SnapshotRestore::Step::Kind::clear);

    if (! dialogs.confirm (restoreTitle, "Restoring " + file.getFileName() + " writes "
                                         + plural (writes, "snapshot", "snapshots") + " and clears "
                                         + plural (clears, "slot", "slots") + " on the controller. Continue?"))
        return;

    // The file name becomes the label in the notice that restoreFinished shows.
    librarian.restore (backup, file.getFileName());
}

void SnapshotBackupFlow::restoreStarted()
{
    // Modal: nothing else in the window can send to the controller meanwhile.
    progress = std::make_unique<SnapshotRestoreProgress>();
    // Cancel only asks the librarian; the outcome still arrives through restoreFinished.
    progress->onCancel = [this] { librarian.cancelRestore(); };
    host.addAndMakeVisible (*progress);
    progress->setBounds (host.getLocalBounds());
    progress->enterModalState (true);
}

void SnapshotBackupFlow::restoreProgressed (const SnapshotRestore& run)
{
    // Progress that arrives while no progress component is shown is ignored.
    if (progress == nullptr)
        return;

    // The step in progress counts from 1 and is capped at the total: 3 of 10 done shows "Change 4
    // of 10", and 10 of 10 done shows "Change 10 of 10".
    const auto index = juce::jmin (run.getStepsDone() + 1, run.getNumSteps());
    progress->setProgress (run.getProgress(), "Change " + juce::String (index) + " of " + juce::String (run.getNumSteps()));
}

void SnapshotBackupFlow::restoreFinished (const SnapshotRestore& run, const juce::String& label)
{
    // The progress is removed first, so the notice or message appears without it.
    closeProgress();

    const auto doneText = juce::String (run.getStepsDone()) + " of " + juce::String (run.getNumSteps());

    switch (run.getState())
    {
        case SnapshotRestore::State::finished:
            view.showNotice ("Restored " + label + ": " + doneText + " changes made.");
            break;
        case SnapshotRestore::State::failed:
            dialogs.showMessage (restoreTitle, "The restore stopped. " + run.getFailureText());
            break;
        case SnapshotRestore::State::cancelled:
            dialogs.showMessage (restoreTitle, "The restore was cancelled after " + doneText + " changes.");
            break;
        // These states give no notice and no message.
        case SnapshotRestore::State::idle:
        case SnapshotRestore::State::running:
            break;
    }
}

void SnapshotBackupFlow::closeProgress()
{
    if (progress == nullptr)
        return;

    // Modal state is left before the component is removed and destroyed.
    if (progress->isCurrentlyModal (false))
        progress->exitModalState (0);
    host.removeChildComponent (progress.get());
    progress.reset();
}
