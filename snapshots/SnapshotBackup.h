#pragma once

#include "snapshots/SnapshotList.h"

// Snapshot backup files (*.qsn): the snapshot list's JSON array as UTF-8, one
// object per stored snapshot with "slot", "name", "bankNumber" and "color".
// Plain file logic with no state: any thread (the library reads backups on its own).
class SnapshotBackup
{
public:
    static constexpr const char* filePatterns = "*.qsn";
    static constexpr const char* fileExtension = ".qsn";

    // Larger than any real backup (432 snapshots); bigger files are refused unread.
    static constexpr juce::int64 maxFileBytes = 1024 * 1024;

    // Writes the records in use; fails with a message when the file cannot be written.
    static juce::Result write (const SnapshotList& list, const juce::File& file);

    // Reads a backup into records. Anything that is not a list of snapshots at
    // valid, distinct places is refused with a message and gives no records.
    static juce::Result read (const juce::File& file, juce::Array<SnapshotRecord>& records);
    // The same for a file's bytes: more than maxFileBytes, bytes that are not
    // UTF-8 text (a NUL among them) and texts parse() refuses give no records.
    static juce::Result readBytes (const void* data, size_t size, juce::Array<SnapshotRecord>& records);
    static juce::Result parse (const juce::String& text, juce::Array<SnapshotRecord>& records);
};
