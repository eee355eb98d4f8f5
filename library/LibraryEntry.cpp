/*
 * Turns an entry's kind and state into the list's text, and tells a file's kind from its
 * extension.
 */
#include "library/LibraryEntry.h"

namespace
{
    juce::String counted (int n, const char* one, const char* many)
    {
        // Singular only for exactly 1: 1 control, but 0 controls and 12 controls.
        return juce::String (n) + " " + (n == 1 ? one : many);
    }
}

juce::String LibraryEntry::kindText() const
{
    return kind == Kind::preset ? "Preset" : "Snapshot backup";
}

juce::String LibraryEntry::contentsText() const
{
    switch (state)
    {
        case State::ok:         return kind == Kind::preset ? counted (count, "control", "controls")
                                                            : counted (count, "snapshot", "snapshots");
        case State::unreadable: return "unreadable";
        case State::foreign:    return kind == Kind::preset ? "not a preset" : "not a snapshot backup";
        case State::tooLarge:   return "too large";
        case State::reading:    return "reading...";
    }

    // Reached only by a value outside State's names.
    return {};
}

bool LibraryEntry::kindOf (const juce::File& file, Kind& kind)
{
    // Presets are tested first; for any other extension kind is left unchanged and false is
    // returned.
    if (file.hasFileExtension (presetExtension))
        kind = Kind::preset;
    else if (file.hasFileExtension (backupExtension))
        kind = Kind::backup;
    else
        return false;

    return true;
}
