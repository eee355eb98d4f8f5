/*
 * Connects the view's Compare button and the panel's buttons to this flow, and listens to both the
 * backup document and the librarian so that any change to either list rebuilds the difference.
 * compare opens the side panel only once the controller's list is read; update keeps the marks
 * current, or ends the comparison once the file is no longer the view's writer. restoreChosen
 * turns the panel's ticks into places, asks the librarian for a plan and confirms its counts
 * before restoring.
 */
#include "snapshots/SnapshotCompareFlow.h"

#include <utility>

namespace
{
    // Uses the singular only for exactly one: count (2, "place", "places") gives "2 places", and
    // count (0, ...) gives "0 places".
    juce::String count (int n, const char* one, const char* many)
    {
        return juce::String (n) + " " + (n == 1 ? one : many);
    }

    // All numBanks times slotsPerBank positions, used when nothing is ticked so that the restore
    // covers the whole file.
    SnapshotRestore::Places everyPlace()
    {
        SnapshotRestore::Places places;
        for (int bank = 0; bank < SnapshotList::numBanks; ++bank)
            for (int slot = 0; slot < SnapshotList::slotsPerBank; ++slot)
                places.insert ({ bank, slot });
        return places;
    }
}

SnapshotCompareFlow::SnapshotCompareFlow (SnapshotBackupDocument& d, SnapshotLibrarian& l, SnapshotView& v, UserDialogs& u)
    : document (d), librarian (l), view (v), dialogs (u)
{
    view.onCompare = [this] { compare(); };
    panel.onRestore = [this] { restoreChosen(); };
    panel.onClose = [this] { close(); };
    panel.onShowBank = [this] (int bank) { view.setBank (bank); };
    document.addListener (this);
    librarian.addListener (this);
}

SnapshotCompareFlow::~SnapshotCompareFlow()
{
    document.removeListener (this);
    librarian.removeListener (this);
    // The side panel is cleared only while comparing, when it is this flow's panel.
    if (comparing)
        view.setSidePanel (nullptr);
}

void SnapshotCompareFlow::compare()
{
    // Does nothing unless an open document is what the view is currently showing and writing to.
    if (! document.isOpen() || view.getWriter() != &document)
        return;

    if (! librarian.hasReadList())
    {
        dialogs.showMessage (compareTitle, "The controller's snapshots have not been read yet. "
                                           "Connect the controller and wait until they are read, then compare again.");
        return;
    }

    comparing = true;
    view.setSidePanel (&panel);
    // update fills difference before the notice reads how many places it holds.
    update();
    view.showNotice (difference.isEmpty() ? "The file and the controller hold the same snapshots."
                                          : "Marked " + count (static_cast<int> (difference.getPlaces().size()), "place", "places")
                                                + " where the file differs from the controller.");
}

void SnapshotCompareFlow::update()
{
    if (! comparing)
        return;

    // Switching back to the controller, or closing the file, ends the comparison.
    if (! document.isOpen() || view.getWriter() != &document)
    {
        close();
        return;
    }

    // The view rebuilds its tiles (closing an open editor) only when the marks change.
    SnapshotDifference fresh (document.getList(), librarian.getList());
    if (view.isShowingDifference() && fresh.sameAs (difference))
        return;

    difference = std::move (fresh);
    view.showDifference (difference);
    panel.show (difference);
}

void SnapshotCompareFlow::close()
{
    if (! comparing)
        return;

    comparing = false;
    difference = {};
    view.clearDifference();
    view.setSidePanel (nullptr);
}

void SnapshotCompareFlow::restoreChosen()
{
    // Ignored while a restore runs, so a second click cannot start another one.
    if (! comparing || librarian.isRestoring())
        return;

    if (! librarian.hasReadList())
    {
        dialogs.showMessage (restoreTitle, "The controller's snapshots have not been read yet. Nothing was sent.");
        return;
    }

    const auto backup = document.getList().getRecords();
    auto chosen = panel.getChosenPlaces();
    const auto fileName = document.getFile().getFileName();
    const auto choice = panel.describeChoice();
    // The label names the restore in both dialogs: with nothing ticked it is the bare file name,
    // otherwise something like "bank 2 and 3 places of Live.syx".
    const auto label = chosen.empty() ? fileName : choice + " of " + fileName;
    // The swap to every place comes after the label is built, so a whole-file restore is still
    // labelled with the file name alone.
    if (chosen.empty())
        chosen = everyPlace();

    // The plan holds only the needed steps; an empty plan means the controller already matches the
    // backup at every chosen place.
    const auto steps = librarian.planRestore (backup, chosen);
    if (steps.empty())
    {
        dialogs.showMessage (restoreTitle, "The controller already holds " + label + ". Nothing was sent.");
        return;
    }

    // For example, 3 writes and 1 clear read "writes 3 snapshots and clears 1 slot" in the
    // question.
    const auto writes = SnapshotRestore::countOf (steps, SnapshotRestore::Step::Kind::write);
    const auto clears = SnapshotRestore::countOf (steps, SnapshotRestore::Step::Kind::clear);
    if (! dialogs.confirm (restoreTitle, "Restoring " + label + " writes " + count (writes, "snapshot", "snapshots")
                                         + " and clears " + count (clears, "slot", "slots")
                                         + " on the controller; everything else stays as it is. Continue?"))
        return;

    // Passes the same backup, places and label that the question described.
    librarian.restore (backup, chosen, label);
}
