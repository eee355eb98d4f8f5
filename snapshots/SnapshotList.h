#pragma once

#include "snapshots/SnapshotRecord.h"

// The application's copy of the device's snapshot store. Message thread only.
class SnapshotList
{
public:
    juce::Array<SnapshotRecord> records;
    SnapshotRecord fallback;

    void clear();

    // Appends the records of a snapshot-list text; false, appending nothing, when
    // the text is not JSON or not an array.
    bool parse (const juce::String& jsonText);

    // Replaces the list with the records of the text, only if it parses: editors
    // may hold references into the list, so a bad text must not clear it.
    bool load (const juce::String& jsonText);

    // The first record for bank and slot; when there is none, fallback, set to an
    // empty, unused snapshot at that bank and slot.
    SnapshotRecord& find (int bankNumber, int slot);

    // The first record for bank and slot, or nullptr: for callers that must not
    // act on the fallback, which the next find() overwrites.
    SnapshotRecord* findInList (int bankNumber, int slot);

    // The six-line JSON text of the record find() returns.
    juce::String toJson (int bankNumber, int slot);

    // The same text for any record.
    static juce::String toJson (const SnapshotRecord& record);

    // The records in use as a JSON array of the objects toJson writes, in list
    // order; load() reads it back.
    juce::String toJsonArray() const;

    static constexpr int numBanks = 12;
    static constexpr int slotsPerBank = 36;

    // Whether the record names a place the device has.
    static bool isValidPosition (int bankNumber, int slot) noexcept
    {
        return bankNumber >= 0 && bankNumber < numBanks && slot >= 0 && slot < slotsPerBank;
    }
};
