#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset view's page selector: "Page 1" to "Page 12", item IDs 1 to 12.
// Selects page 1 with an asynchronous notification, so the view's page change
// runs once shortly after construction.
// Message thread only.
class PresetPageSelectionList : public juce::ComboBox
{
public:
    static constexpr int numPages = 12;

    PresetPageSelectionList();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPageSelectionList)
};
