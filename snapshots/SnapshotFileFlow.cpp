/*
 * Connects the view's open, save and back-to-controller requests to the backup document, and
 * listens to the document so that the shown source follows each of its changes. Every path that
 * would drop the document's edits first goes through mayDropEdits, which asks only while changes
 * are unsaved. A successful open makes the view follow the document; going back makes it follow
 * the controller before the document closes.
 */
#include "snapshots/SnapshotFileFlow.h"
#include "snapshots/SnapshotBackup.h"

SnapshotFileFlow::SnapshotFileFlow (SnapshotBackupDocument& d, SnapshotWriter& c, SnapshotView& v, UserDialogs& u)
    : document (d), controller (c), view (v), dialogs (u)
{
    view.onOpenBackup = [this] { openBackup(); };
    view.onSaveBackup = [this] { saveBackup(); };
    view.onShowController = [this] { showController(); };
    document.addListener (this);
}

SnapshotFileFlow::~SnapshotFileFlow()
{
    document.removeListener (this);
}

bool SnapshotFileFlow::mayDropEdits (const juce::String& title, const juce::String& whatFollows)
{
    if (! document.hasUnsavedChanges())
        return true;

    // The message starts with the file's name, followed by the caller's question.
    return dialogs.ask (title, document.getFile().getFileName() + " has changes that are not saved. " + whatFollows,
                        discardText, keepEditingText);
}

void SnapshotFileFlow::openBackup()
{
    if (! mayDropEdits (openTitle, "Discard them and open another backup?"))
        return;

    const auto file = dialogs.chooseFileToOpen (openTitle, SnapshotBackup::filePatterns);
    // A default-constructed File ends the open with nothing changed.
    if (file == juce::File())
        return;

    openChecked (file);
}

void SnapshotFileFlow::openBackup (const juce::File& file)
{
    if (mayDropEdits (openTitle, "Discard them and open another backup?"))
        openChecked (file);
}

void SnapshotFileFlow::openChecked (const juce::File& file)
{
    // A refused file leaves whatever was shown as it was.
    const auto result = document.open (file);
    if (result.failed())
    {
        dialogs.showMessage (openTitle, file.getFileName() + " cannot be opened. " + result.getErrorMessage());
        return;
    }

    // follow is called only when the view is not already on the document, as when a second file
    // replaces the first.
    if (view.getWriter() != &document)
        view.follow (document);
    showSource();
    const auto count = document.getList().getRecords().size();
    // One record gives "Opened 1 snapshot"; twelve give "Opened 12 snapshots".
    view.showNotice ("Opened " + juce::String (count) + (count == 1 ? " snapshot" : " snapshots")
                     + "; the controller is not changed.");
}

void SnapshotFileFlow::saveBackup()
{
    if (! document.isOpen())
        return;

    const auto result = document.saveToFile();
    if (result.failed())
    {
        dialogs.showMessage (saveTitle, "The backup could not be saved to " + document.getFile().getFullPathName() + ". "
                                        + result.getErrorMessage());
        return;
    }

    showSource();
    view.showNotice ("Saved " + document.getFile().getFileName() + ".");
}

void SnapshotFileFlow::showController()
{
    if (! mayDropEdits ("Back to controller", "Discard them and show the controller's snapshots?"))
        return;

    // The view moves to the controller before the document closes, so showSource then names the
    // controller.
    view.follow (controller);
    document.close();
    showSource();
}

bool SnapshotFileFlow::mayQuit()
{
    // The question runs a modal loop, in which the system may ask to quit again.
    if (askingToQuit)
        return false;

    // The flag is cleared again when mayQuit returns, once the question has been answered.
    const juce::ScopedValueSetter<bool> asking (askingToQuit, true);
    return mayDropEdits ("Quit", "Discard them and quit?");
}

void SnapshotFileFlow::showSource()
{
    // The file's name and unsaved mark show only while the view follows an open document; in every
    // other case the controller is named.
    if (view.getWriter() == &document && document.isOpen())
        view.showFileSource (document.getFile().getFileName(), document.hasUnsavedChanges());
    else
        view.showControllerSource();
}
