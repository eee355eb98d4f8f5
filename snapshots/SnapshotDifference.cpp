/*
 * Builds the differing places by walking every bank and slot of both lists in bank and slot order
 * and classifying each pair that differs. A second pass then turns removed places that feed a move
 * into movedAway. The lookup, comparison, counting and describing methods only read the resulting
 * vector.
 */
#include "snapshots/SnapshotDifference.h"

#include <algorithm>
#include <set>

namespace
{
    // Case is ignored, so "FF0000" and "ff0000" are the same colour.
    bool sameColour (const SnapshotRecord& a, const SnapshotRecord& b)
    {
        return a.color.equalsIgnoreCase (b.color);
    }

    bool sameSnapshot (const SnapshotRecord& a, const SnapshotRecord& b)
    {
        return a.name == b.name && sameColour (a, b);
    }

    // One-based bank, then a two-digit one-based slot: bank 1 slot 4 gives "2-05".
    juce::String position (int bank, int slot)
    {
        return juce::String::formatted ("%d-%02d", bank + 1, slot + 1);
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
}

SnapshotDifference::SnapshotDifference (const SnapshotList& backup, const SnapshotList& controller)
{
    // A flat index that orders places by bank, then slot: bank 1 slot 2 gives slotsPerBank + 2.
    const auto index = [] (int bank, int slot) { return bank * SnapshotList::slotsPerBank + slot; };
    // Controller positions already claimed as a move's source, so each controller snapshot feeds
    // at most one moved place; earlier places claim first because the walk runs in order.
    std::set<int> movedFrom;

    for (int bank = 0; bank < SnapshotList::numBanks; ++bank)
    {
        for (int slot = 0; slot < SnapshotList::slotsPerBank; ++slot)
        {
            const auto* wanted = backup.findInList (bank, slot);
            const auto* held = controller.findInList (bank, slot);

            // Nothing held on either side, or the same name and colour on both, is no difference.
            if (wanted == nullptr && held == nullptr)
                continue;
            if (wanted != nullptr && held != nullptr && sameSnapshot (*wanted, *held))
                continue;

            Place place;
            place.bank = bank;
            place.slot = slot;
            if (wanted != nullptr)
                place.inBackup = *wanted;
            if (held != nullptr)
                place.onController = *held;

            if (wanted == nullptr)
            {
                place.kind = Kind::removed;
            }
            else
            {
                // The same snapshot elsewhere on the controller, at a place the backup does not keep it.
                for (const auto& candidate : controller.getRecords())
                {
                    // A candidate is skipped if its position is out of range, if it holds another
                    // snapshot, or if it already feeds an earlier move.
                    if (! SnapshotList::isValidPosition (candidate.bankNumber, candidate.slot)
                        || ! sameSnapshot (candidate, *wanted)
                        || movedFrom.count (index (candidate.bankNumber, candidate.slot)) > 0)
                        continue;

                    const auto* kept = backup.findInList (candidate.bankNumber, candidate.slot);
                    // If the backup keeps the same snapshot at the candidate's place, that copy
                    // has not moved from there.
                    if (kept != nullptr && sameSnapshot (*kept, candidate))
                        continue;

                    // The earliest such place, so the result does not hang on the list's order.
                    if (place.otherBank < 0 || index (candidate.bankNumber, candidate.slot) < index (place.otherBank, place.otherSlot))
                    {
                        place.otherBank = candidate.bankNumber;
                        place.otherSlot = candidate.slot;
                    }
                }

                // A move wins over every other kind, even when the controller holds something
                // here. Otherwise: nothing held means added, the same name means recoloured, the
                // same colour means renamed, and anything else means replaced.
                if (place.otherBank >= 0)
                {
                    place.kind = Kind::moved;
                    movedFrom.insert (index (place.otherBank, place.otherSlot));
                }
                else if (held == nullptr)
                    place.kind = Kind::added;
                else if (wanted->name == held->name)
                    place.kind = Kind::recoloured;
                else if (sameColour (*wanted, *held))
                    place.kind = Kind::renamed;
                else
                    place.kind = Kind::replaced;
            }

            places.push_back (place);
        }
    }

    // A removed place whose snapshot went elsewhere says where.
    for (auto& place : places)
    {
        // This pass runs after every place exists, because a removed place can come before the
        // move that takes its snapshot. Example: the backup has X only at 1-03 and the controller
        // has it only at 1-01. Then 1-01 is removed and 1-03 moved from 1-01, and here 1-01
        // becomes movedAway with other 1-03.
        if (place.kind != Kind::removed)
            continue;
        for (const auto& destination : places)
        {
            if (destination.kind == Kind::moved && destination.otherBank == place.bank && destination.otherSlot == place.slot)
            {
                place.kind = Kind::movedAway;
                place.otherBank = destination.bank;
                place.otherSlot = destination.slot;
                break;
            }
        }
    }
}

// A linear search; null when the place does not differ.
const SnapshotDifference::Place* SnapshotDifference::find (int bank, int slot) const
{
    for (const auto& place : places)
        if (place.bank == bank && place.slot == slot)
            return &place;
    return nullptr;
}

bool SnapshotDifference::sameAs (const SnapshotDifference& other) const
{
    // Equal only when both hold the same number of places in the same order; the records count
    // only through what describe prints for each place.
    return std::equal (places.begin(), places.end(), other.places.begin(), other.places.end(), [] (const Place& a, const Place& b)
                       {
                           return a.bank == b.bank && a.slot == b.slot && a.kind == b.kind && describe (a) == describe (b);
                       });
}

int SnapshotDifference::countInBank (int bank) const
{
    return static_cast<int> (std::count_if (places.begin(), places.end(), [bank] (const Place& p) { return p.bank == bank; }));
}

juce::String SnapshotDifference::nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::added:      return "added";
        case Kind::removed:    return "removed";
        case Kind::renamed:    return "renamed";
        case Kind::recoloured: return "recoloured";
        case Kind::replaced:   return "replaced";
        case Kind::moved:      return "moved";
        case Kind::movedAway:  return "moved away";
    }
    // Reached only for a value outside the enum, and gives an empty string.
    return {};
}

juce::String SnapshotDifference::describe (const Place& place)
{
    const auto here = position (place.bank, place.slot) + " ";
    const auto& wanted = place.inBackup;
    const auto& held = place.onController;

    switch (place.kind)
    {
        case Kind::added:      return here + "added " + quoted (wanted.name);
        case Kind::removed:    return here + "removed " + quoted (held.name);
        case Kind::renamed:    return here + "renamed " + quoted (held.name) + " to " + quoted (wanted.name);
        // Colours are printed as stored, in whatever case each list holds them.
        case Kind::recoloured: return here + "recoloured " + quoted (wanted.name) + " from " + held.color + " to " + wanted.color;
        case Kind::replaced:   return here + "replaced " + quoted (held.name) + " with " + quoted (wanted.name);
        case Kind::moved:      return here + "moved " + quoted (wanted.name) + " here from " + position (place.otherBank, place.otherSlot);
        case Kind::movedAway:  return here + "moved " + quoted (held.name) + " away to " + position (place.otherBank, place.otherSlot);
    }
    return {};
}
