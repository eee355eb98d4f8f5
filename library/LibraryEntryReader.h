#pragma once

#include "library/LibraryEntry.h"

// Reads one library file into its entry: its kind by extension, then what it
// holds. A file over its kind's limit is not read at all, and no more than the
// limit is ever read, however the file grows meanwhile; only regular files are
// opened (a pipe or device reads as unreadable); anything that does not
// read as its kind's document is "foreign", never an error. Any thread: the
// listing calls it on its own thread, the actions on the message thread.
class LibraryEntryReader
{
public:
    // The largest file of each kind that is read; the same limits as sending a
    // preset and restoring a backup.
    static juce::int64 limitFor (LibraryEntry::Kind kind);

    // The file as it is now. A file of neither kind reads as an unreadable preset.
    static LibraryEntry read (const juce::File& file);

    // With the size and time the folder's listing gave, so the file is not asked again.
    static LibraryEntry read (const juce::File& file, juce::int64 size, juce::Time modified);

    // What a document's text holds: its state and count filled in.
    static void judge (const juce::String& text, LibraryEntry& entry);
};
