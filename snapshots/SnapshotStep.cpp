/*
 * Turns a request on a list into an undoable step. It returns nothing when the list would not
 * change. Otherwise it pairs the forward edit with the edit that reverses it, and adds a name
 * built from the list as it is before the edit.
 */
#include "snapshots/SnapshotStep.h"

juce::String SnapshotStep::nameOf (const SnapshotList& list, int bank, int slot)
{
    const auto name = list.find (bank, slot).name;
    // Bank 0, slot 4 with no name gives "1-05".
    return name.isNotEmpty() ? name : juce::String::formatted ("%d-%02d", bank + 1, slot + 1);
}

std::optional<SnapshotStep> SnapshotStep::move (const SnapshotList& list, int fromBank, int fromSlot, int toBank, int toSlot)
{
    if (list.findInList (fromBank, fromSlot) == nullptr || ! SnapshotList::isValidPosition (toBank, toSlot)
        || (fromBank == toBank && fromSlot == toSlot))
        return std::nullopt;

    // An occupied target makes the step a swap, and the name lists both snapshots.
    const auto name = list.findInList (toBank, toSlot) != nullptr
                          ? "swap of " + nameOf (list, fromBank, fromSlot) + " and " + nameOf (list, toBank, toSlot)
                          : "move of " + nameOf (list, fromBank, fromSlot);
    // A swap is its own inverse as seen from the other place; so is a move.
    return SnapshotStep { SnapshotEdit::move (fromBank, fromSlot, toBank, toSlot), SnapshotEdit::move (toBank, toSlot, fromBank, fromSlot), name };
}

std::optional<SnapshotStep> SnapshotStep::save (const SnapshotList& list, const SnapshotRecord& edited)
{
    const auto* current = list.findInList (edited.bankNumber, edited.slot);
    if (current == nullptr)
        return std::nullopt;

    // These are exact comparisons: a colour that differs only in case counts as a recolour here.
    const auto renamed = current->name != edited.name;
    const auto recoloured = current->color != edited.color;
    if (! renamed && ! recoloured)
        return std::nullopt;

    // Both flags cannot be false here, so equal means both changed. The name uses the old name,
    // since the list still holds it.
    const auto what = renamed == recoloured ? "change of " : (renamed ? "rename of " : "recolour of ");
    return SnapshotStep { SnapshotEdit::store (edited), SnapshotEdit::store (*current),
                          what + nameOf (list, edited.bankNumber, edited.slot) };
}

std::optional<SnapshotStep> SnapshotStep::remove (const SnapshotList& list, int bank, int slot)
{
    const auto* current = list.findInList (bank, slot);
    if (current == nullptr)
        return std::nullopt;

    // Undoing stores the record again, with its name and colour.
    return SnapshotStep { SnapshotEdit::remove (bank, slot), SnapshotEdit::store (*current), "removal of " + nameOf (list, bank, slot) };
}
