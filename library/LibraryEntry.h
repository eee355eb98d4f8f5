#pragma once

#include <juce_core/juce_core.h>

// One file of the library folder as the listing read it: a preset (.qpr) or a
// snapshot backup (.qsn), when it was last changed, its size and what it holds.
// A plain value; any thread.
struct LibraryEntry
{
    enum class Kind { preset, backup };

    // What reading the file found: its controls or snapshots counted, or why
    // not; "reading" while the listing has not read it yet.
    enum class State { ok, unreadable, foreign, tooLarge, reading };

    juce::File file;
    Kind kind = Kind::preset;
    State state = State::unreadable;
    juce::int64 size = 0;
    juce::Time modified;
    int count = 0;   // the preset's controls or the backup's snapshots, when ok

    // The file name without its extension, as the list shows it.
    juce::String name() const { return file.getFileNameWithoutExtension(); }

    // "Preset" or "Snapshot backup".
    juce::String kindText() const;

    // "12 controls", "33 snapshots", "unreadable", "not a preset", "not a snapshot backup", "too large", "reading...".
    juce::String contentsText() const;

    // The file's kind by its extension (case ignored); false for any other file.
    static bool kindOf (const juce::File& file, Kind& kind);

    static constexpr const char* presetExtension = ".qpr";
    static constexpr const char* backupExtension = ".qsn";
};
