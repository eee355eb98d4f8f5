#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The bank selector of the snapshot view: "Bank 1" to "Bank 12", item id = bank + 1.
// Message thread only.
class SnapshotBankSelectionList : public juce::ComboBox
{
public:
    // Starts on "Bank 1" without a notification: onChange reports only a bank
    // the user chooses.
    SnapshotBankSelectionList();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotBankSelectionList)
};
