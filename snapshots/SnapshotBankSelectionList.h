#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The bank selector of the snapshot view: "Bank 1" to "Bank 12", item id = bank + 1.
// Message thread only.
class SnapshotBankSelectionList : public juce::ComboBox
{
public:
    // Selects "Bank 1" with an asynchronous notification, so the owner's onChange
    // runs once shortly after construction.
    SnapshotBankSelectionList();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotBankSelectionList)
};
