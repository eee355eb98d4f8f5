#pragma once

#include "protocol/ProtocolTable.h"
#include "snapshots/SnapshotRecord.h"

// The application's copy of the device's snapshot store: at most one record
// per place, and an empty place holds none, as on the device. Every change
// goes through the operations below, which keep it so. Message thread only.
class SnapshotList
{
public:
    const juce::Array<SnapshotRecord>& getRecords() const noexcept { return records; }

    void clear();

    // Replaces the list with the records of a snapshot-list text, only if it
    // parses (JSON array); a bad text keeps the last good list. A place named
    // twice keeps the later record, as a device storing them in order would.
    bool load (const juce::String& jsonText);

    // Replaces the list with these records (a place named twice keeps the later one).
    void replace (const juce::Array<SnapshotRecord>& newRecords);

    // Whether both hold the same records at the same places, in any order.
    bool holdsSameAs (const SnapshotList& other) const;

    // Puts the record at its place, replacing whatever was there.
    void store (const SnapshotRecord& record);

    // Empties the place; false when it was empty.
    bool remove (int bankNumber, int slot);

    // Moves the record at the source to the target; a record at the target
    // takes the source's place, as the device swaps them. False, changing
    // nothing, when the source is empty or either place is outside the store.
    bool move (int fromBank, int fromSlot, int toBank, int toSlot);

    // The record at bank and slot; when there is none, an empty snapshot at that place.
    SnapshotRecord find (int bankNumber, int slot) const;

    // The record at bank and slot, or nullptr.
    const SnapshotRecord* findInList (int bankNumber, int slot) const;

    // The six-line JSON text of the record find() returns.
    juce::String toJson (int bankNumber, int slot) const;

    // The same text for any record.
    static juce::String toJson (const SnapshotRecord& record);

    // The records as a JSON array of the objects toJson writes, in list order;
    // load() reads it back.
    juce::String toJsonArray() const;

    static constexpr int numBanks = numSnapshotBanks;
    static constexpr int slotsPerBank = snapshotSlotsPerBank;

    // Whether the record names a place the device has.
    static bool isValidPosition (int bankNumber, int slot) noexcept
    {
        return bankNumber >= 0 && bankNumber < numBanks && slot >= 0 && slot < slotsPerBank;
    }

private:
    int indexOf (int bankNumber, int slot) const;

    juce::Array<SnapshotRecord> records;
};
