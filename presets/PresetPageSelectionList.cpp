/*
 * Adds one item per page, with the page number as its item ID, and selects page 1.
 */
#include "presets/PresetPageSelectionList.h"

PresetPageSelectionList::PresetPageSelectionList()
    : juce::ComboBox (juce::String())
{
    for (int page = 1; page <= numPages; ++page)
        addItem ("Page " + juce::String (page), page);

    setTitle ("Preset page");
    setSelectedId (1, juce::sendNotificationAsync);
}
