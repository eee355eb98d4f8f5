#pragma once

#include "emulator/StoredSnapshot.h"
#include "protocol/ProtocolTable.h"

#include <array>
#include <optional>

// The controller's snapshot memory: 12 banks of 36 slots, each empty or
// holding one snapshot. Not thread-safe; the controller guards it.
class VirtualSnapshotStore
{
public:
    static constexpr int numBanks = numSnapshotBanks;
    static constexpr int slotsPerBank = snapshotSlotsPerBank;

    static bool isValidPosition (int bank, int slot);

    std::optional<StoredSnapshot> get (int bank, int slot) const;

    // Each returns false, changing nothing, for a position outside the store.
    bool store (int bank, int slot, const StoredSnapshot& snapshot);
    bool remove (int bank, int slot);

    // Moves the snapshot; when the target is occupied the two change places.
    bool move (int fromBank, int fromSlot, int toBank, int toSlot);

    void clear();
    int count() const;

    // A JSON array of {"slot","name","bankNumber","color"}, by bank, then slot.
    juce::var toVar() const;

private:
    static size_t indexOf (int bank, int slot);

    std::array<std::optional<StoredSnapshot>, (size_t) (numBanks * slotsPerBank)> slots;
};
