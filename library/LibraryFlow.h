#pragma once

#include "library/LibraryFolder.h"
#include "library/LibraryView.h"
#include "widgets/UserDialogs.h"

#include <functional>

// The user's side of the library tab's actions: the folder chooser, the
// question before a file goes to the trash, the check that a file is what it
// claims before it is opened, sent or restored, and what the user is told of
// each. LibraryWriter changes the files; what opening, sending and restoring
// do is the owner's, through the callbacks below. Message thread only.
class LibraryFlow
{
public:
    // All three outlive the flow, which connects itself to the view's requests.
    LibraryFlow (LibraryFolder& folder, LibraryView& view, UserDialogs& dialogs);

    // A file checked to hold its kind's document, handed on: to look at it
    // without the controller, or to restore it to the controller.
    std::function<void (const juce::File&)> onOpenPreset, onOpenBackup, onRestoreBackup;

    // Starts the preset file's upload; why it could not start is shown.
    std::function<juce::Result (const juce::File&)> sendPreset;

    // The user chose another folder; the list shows it already.
    std::function<void (const juce::File&)> onFolderChanged;

    void open (const LibraryEntry& entry);
    void send (const LibraryEntry& entry);
    void restore (const LibraryEntry& entry);
    void duplicate (const LibraryEntry& entry);
    void rename (const LibraryEntry& entry, const juce::String& newName);
    void reveal (const LibraryEntry& entry);
    void moveToTrash (const LibraryEntry& entry);
    void changeFolder();

    static const juce::String openTitle, sendTitle, restoreTitle, duplicateTitle, renameTitle, revealTitle,
                              deleteTitle, folderTitle;

private:
    // The file read again now: true when it holds its kind's document, else the user is told why not.
    bool checked (const LibraryEntry& entry, const juce::String& title);

    LibraryFolder& folder;
    LibraryView& view;
    UserDialogs& dialogs;

    JUCE_DECLARE_NON_COPYABLE (LibraryFlow)
};
