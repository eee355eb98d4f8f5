#pragma once

#include "library/LibraryEntry.h"

// The only code that changes the library folder's files: a copy beside a
// file, a new name for it, the file moved to the system's trash. None of them
// ever replaces another file; each says why it failed in a sentence the user
// can read, and a failure leaves the folder as it was. No dialog, no component.
// Message thread (any thread works: each call stands alone).
class LibraryWriter
{
public:
    struct Outcome
    {
        juce::Result result;
        juce::File file;   // the copy or the renamed file, when it worked
    };

    // "<name> copy.qpr", or "<name> copy 2.qpr" and so on when that is taken,
    // written through the checked save.
    static Outcome duplicate (const juce::File& source);

    // The file under a new name in the same folder, keeping its extension
    // (typing it again is allowed). Refused for a name that is empty, not a
    // legal file name, hidden (a leading dot), or taken by another file.
    static Outcome rename (const juce::File& source, const juce::String& newName);

    // Moved to the system's trash, from where the user can take it back.
    static juce::Result moveToTrash (const juce::File& file);

    // The first free "<name> copy<n><ext>" beside the file.
    static juce::File copyNameFor (const juce::File& source);

    // Where the file would go under that name, or why it cannot.
    static juce::Result checkNewName (const juce::File& source, const juce::String& newName, juce::File& target);
};
