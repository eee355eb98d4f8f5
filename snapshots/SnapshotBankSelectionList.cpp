/*
 * Fills the selector with twelve banks, ids 1 to 12, starting on the first.
 */
#include "snapshots/SnapshotBankSelectionList.h"

SnapshotBankSelectionList::SnapshotBankSelectionList()
{
    for (int i = 1; i <= 12; ++i)
        addItem ("Bank " + juce::String (i), i);

    setTitle ("Snapshot bank");
    setSelectedId (1, juce::dontSendNotification);
}
