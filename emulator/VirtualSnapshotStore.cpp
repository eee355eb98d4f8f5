/*
 * Keeps snapshots in one flat array of optional slots, bank-major, and lists the occupied ones as
 * objects in a var. Every method taking a position checks it with isValidPosition first, so
 * indexOf only sees valid pairs.
 */
#include "emulator/VirtualSnapshotStore.h"

#include <algorithm>

bool VirtualSnapshotStore::isValidPosition (int bank, int slot)
{
    return bank >= 0 && bank < numBanks && slot >= 0 && slot < slotsPerBank;
}

size_t VirtualSnapshotStore::indexOf (int bank, int slot)
{
    // Bank 2, slot 5 lands at 2 * slotsPerBank + 5, e.g. 77 with 36 slots per bank.
    return (size_t) (bank * slotsPerBank + slot);
}

std::optional<StoredSnapshot> VirtualSnapshotStore::get (int bank, int slot) const
{
    if (! isValidPosition (bank, slot))
        return std::nullopt;

    // Empty and out-of-range positions both give nullopt.
    return slots[indexOf (bank, slot)];
}

bool VirtualSnapshotStore::store (int bank, int slot, const StoredSnapshot& snapshot)
{
    if (! isValidPosition (bank, slot))
        return false;

    slots[indexOf (bank, slot)] = snapshot;
    return true;
}

bool VirtualSnapshotStore::remove (int bank, int slot)
{
    if (! isValidPosition (bank, slot))
        return false;

    slots[indexOf (bank, slot)].reset();
    return true;
}

bool VirtualSnapshotStore::move (int fromBank, int fromSlot, int toBank, int toSlot)
{
    // Moving a slot onto itself passes the checks, swaps it with itself and returns true, changing
    // nothing.
    if (! isValidPosition (fromBank, fromSlot) || ! isValidPosition (toBank, toSlot))
        return false;

    // A swap is also a move: an empty target takes the snapshot and leaves the source empty.
    std::swap (slots[indexOf (fromBank, fromSlot)], slots[indexOf (toBank, toSlot)]);
    return true;
}

void VirtualSnapshotStore::clear()
{
    for (auto& slot : slots)
        slot.reset();
}

int VirtualSnapshotStore::count() const
{
    return (int) std::count_if (slots.begin(), slots.end(), [] (const auto& slot) { return slot.has_value(); });
}

juce::var VirtualSnapshotStore::toVar() const
{
    juce::Array<juce::var> list;

    for (int bank = 0; bank < numBanks; ++bank)
    {
        for (int slot = 0; slot < slotsPerBank; ++slot)
        {
            const auto& snapshot = slots[indexOf (bank, slot)];

            if (! snapshot.has_value())
                continue;

            // The var wrapping each object owns it, and the list keeps the var.
            auto* object = new juce::DynamicObject();
            object->setProperty ("slot", slot);
            object->setProperty ("name", snapshot->name);
            object->setProperty ("bankNumber", bank);
            object->setProperty ("color", snapshot->color);
            list.add (juce::var (object));
        }
    }

    return juce::var (list);
}
