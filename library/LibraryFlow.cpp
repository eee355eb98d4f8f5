/*
 * Carries out the library list's actions. The constructor wires each of the view's callbacks to a
 * method here. open, send and restore first reread the file through checked, then call a handler
 * the owner set; the others go through LibraryWriter. Results are reported through the dialogs and
 * the view's notice, and the folder is rescanned so the list catches up. A handler left unset
 * makes its action do nothing.
 */
#include "library/LibraryFlow.h"
#include "library/LibraryEntryReader.h"
#include "library/LibraryWriter.h"

// Dialog titles, one per action.
const juce::String LibraryFlow::openTitle { "Open" };
const juce::String LibraryFlow::sendTitle { "Send to controller" };
const juce::String LibraryFlow::restoreTitle { "Restore snapshots" };
const juce::String LibraryFlow::duplicateTitle { "Duplicate" };
const juce::String LibraryFlow::renameTitle { "Rename" };
const juce::String LibraryFlow::revealTitle { "Show in folder" };
const juce::String LibraryFlow::deleteTitle { "Move to trash" };
const juce::String LibraryFlow::folderTitle { "Choose the library folder" };

LibraryFlow::LibraryFlow (LibraryFolder& libraryFolder, LibraryView& libraryView, UserDialogs& userDialogs)
    : folder (libraryFolder), view (libraryView), dialogs (userDialogs)
{
    // The callbacks hold this, so they must not be called after the flow is destroyed.
    view.onOpen = [this] (const LibraryEntry& e) { open (e); };
    view.onSend = [this] (const LibraryEntry& e) { send (e); };
    view.onRestore = [this] (const LibraryEntry& e) { restore (e); };
    view.onDuplicate = [this] (const LibraryEntry& e) { duplicate (e); };
    view.onRename = [this] (const LibraryEntry& e, const juce::String& name) { rename (e, name); };
    view.onReveal = [this] (const LibraryEntry& e) { reveal (e); };
    view.onDelete = [this] (const LibraryEntry& e) { moveToTrash (e); };
    view.onChangeFolder = [this] { changeFolder(); };
}

// The listing's entry may be stale, so the file's existence is checked and the file is read again
// now. The result is true only when that fresh read is ok; otherwise the user is told why and
// false is returned.
bool LibraryFlow::checked (const LibraryEntry& entry, const juce::String& title)
{
    const auto name = entry.file.getFileName();
    if (! entry.file.existsAsFile())
    {
        dialogs.showMessage (title, name + " is no longer in the folder.");
        // A vanished file means the list is out of date, so the folder is rescanned.
        folder.rescanNow();
        return false;
    }

    const auto now = LibraryEntryReader::read (entry.file);
    switch (now.state)
    {
        case LibraryEntry::State::ok:
            return true;
        case LibraryEntry::State::unreadable:
        case LibraryEntry::State::reading:
            dialogs.showMessage (title, name + " could not be read. Nothing was changed.");
            break;
        case LibraryEntry::State::foreign:
            dialogs.showMessage (title, name + " is " + now.contentsText() + ". Nothing was changed.");
            break;
        case LibraryEntry::State::tooLarge:
            // Names the size limit of the file's kind, as LibraryEntryReader::limitFor gives it.
            dialogs.showMessage (title, name + " is larger than " + juce::File::descriptionOfSizeInBytes (LibraryEntryReader::limitFor (now.kind))
                                            + ", too large to be a " + (now.kind == LibraryEntry::Kind::preset ? "preset" : "snapshot backup")
                                            + ". Nothing was changed.");
            break;
    }
    return false;
}

void LibraryFlow::open (const LibraryEntry& entry)
{
    const auto& opener = entry.kind == LibraryEntry::Kind::preset ? onOpenPreset : onOpenBackup;
    // The check runs only when an opener is set, so no dialog appears for an action that cannot go
    // on.
    if (opener != nullptr && checked (entry, openTitle))
        opener (entry.file);
}

void LibraryFlow::send (const LibraryEntry& entry)
{
    // Only presets are sent; the returned Result says whether sending could start, and a failure
    // is shown.
    if (entry.kind != LibraryEntry::Kind::preset || sendPreset == nullptr || ! checked (entry, sendTitle))
        return;

    if (const auto started = sendPreset (entry.file); started.failed())
        dialogs.showMessage (sendTitle, started.getErrorMessage());
}

void LibraryFlow::restore (const LibraryEntry& entry)
{
    // Only backups are restored, and only after checked passes.
    if (entry.kind == LibraryEntry::Kind::backup && onRestoreBackup != nullptr && checked (entry, restoreTitle))
        onRestoreBackup (entry.file);
}

void LibraryFlow::duplicate (const LibraryEntry& entry)
{
    const auto made = LibraryWriter::duplicate (entry.file);
    if (made.result.failed())
    {
        dialogs.showMessage (duplicateTitle, made.result.getErrorMessage());
        return;
    }

    // The copy's name is selected before the rescan that lists it.
    view.selectFile (made.file.getFileName());
    view.showNotice ("Copied " + entry.file.getFileName() + " to " + made.file.getFileName() + ".");
    folder.rescanNow();
}

void LibraryFlow::rename (const LibraryEntry& entry, const juce::String& newName)
{
    const auto renamed = LibraryWriter::rename (entry.file, newName);
    if (renamed.result.failed())
    {
        dialogs.showMessage (renameTitle, renamed.result.getErrorMessage());
        return;
    }

    // When the writer returns the same file, nothing changed, so there is no notice or rescan.
    if (renamed.file == entry.file)
        return;

    view.selectFile (renamed.file.getFileName());
    view.showNotice ("Renamed " + entry.file.getFileName() + " to " + renamed.file.getFileName() + ".");
    folder.rescanNow();
}

void LibraryFlow::reveal (const LibraryEntry& entry)
{
    // Existence is enough here; the file is not reread.
    if (! entry.file.existsAsFile())
    {
        dialogs.showMessage (revealTitle, entry.file.getFileName() + " is no longer in the folder.");
        folder.rescanNow();
        return;
    }

    entry.file.revealToUser();
}

void LibraryFlow::moveToTrash (const LibraryEntry& entry)
{
    const auto name = entry.file.getFileName();
    // Nothing happens unless the user confirms.
    if (! dialogs.confirm (deleteTitle, "Move " + name + " to the trash?"))
        return;

    if (const auto moved = LibraryWriter::moveToTrash (entry.file); moved.failed())
    {
        dialogs.showMessage (deleteTitle, moved.getErrorMessage());
        return;
    }

    view.showNotice ("Moved " + name + " to the trash.");
    folder.rescanNow();
}

void LibraryFlow::changeFolder()
{
    const auto chosen = dialogs.chooseFolder (folderTitle, folder.getFolder());
    // A default File means the chooser was cancelled, and choosing the current folder needs no
    // change.
    if (chosen == juce::File() || chosen == folder.getFolder())
        return;

    if (! chosen.isDirectory())
    {
        dialogs.showMessage (folderTitle, chosen.getFullPathName() + " is not a folder. The library stays where it was.");
        return;
    }

    // The new folder is set before start, and the old notice is cleared with an empty one.
    folder.setFolder (chosen);
    folder.start();
    view.showNotice ({});
    // The handler hears of the change only after the folder has started on it.
    if (onFolderChanged != nullptr)
        onFolderChanged (chosen);
}
