#pragma once

#include "snapshots/SnapshotList.h"

#include <vector>

// How a backup's snapshots differ from the controller's, place by place (a
// place is a bank and slot). Each place whose records differ is one entry:
//   added       the backup holds a snapshot there, the controller none;
//   removed     the backup holds none there, the controller one;
//   renamed     both hold one of the same colour under another name;
//   recoloured  both hold one of the same name in another colour;
//   replaced    both hold one, with another name and another colour;
//   moved       the backup's snapshot (the same name and colour) is on the
//               controller at another place ("other"), where the backup does
//               not keep it (whatever the controller holds here);
//   movedAway   the backup holds none here, and the controller's snapshot here
//               is the one that moved to "other".
// A snapshot on the controller is the source of at most one move; when it
// could be, the backup's places take it in bank and slot order. Restoring the
// backup writes every place but the removed and moved-away ones and clears
// those. Names compare exactly, colours without regard to case. Plain data,
// any thread.
class SnapshotDifference
{
public:
    enum class Kind { added, removed, renamed, recoloured, replaced, moved, movedAway };

    struct Place
    {
        int bank = 0;
        int slot = 0;
        Kind kind = Kind::added;
        SnapshotRecord inBackup, onController;   // empty name and colour where none is held
        int otherBank = -1, otherSlot = -1;      // moved: where it is on the controller; movedAway: where the backup has it
    };

    SnapshotDifference() = default;
    SnapshotDifference (const SnapshotList& backup, const SnapshotList& controller);

    // By bank, then slot.
    const std::vector<Place>& getPlaces() const noexcept { return places; }
    bool isEmpty() const noexcept { return places.empty(); }

    const Place* find (int bank, int slot) const;
    // Whether both name the same places with the same changes.
    bool sameAs (const SnapshotDifference& other) const;
    int countInBank (int bank) const;

    // "renamed", "moved" and so on.
    static juce::String nameOf (Kind kind);
    // One line for the list and screen readers: "2-05 renamed \"Pad\" to \"Pads\"".
    static juce::String describe (const Place& place);

private:
    std::vector<Place> places;
};
