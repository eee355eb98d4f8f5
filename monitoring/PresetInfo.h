#pragma once

#include "device/PresetSummary.h"
#include "widgets/StatusPanel.h"

// Status panel with the list symbol, the loaded preset's name and the
// device's free memory as text and as a bar of the used share.
// Message thread only.
class PresetInfo : public StatusPanel
{
public:
    PresetInfo();

    void resized() override;

    void showPreset (const PresetSummary& summary);

    // The preset's name as the panel shows it: "no preset" until a valid
    // document has been read.
    static juce::String nameText (const PresetSummary& summary);

    // A percentage of 0 or below means "unknown": the memory line is blanked
    // and the bar hidden.
    void setFreeMemory (int freePercentage);

    juce::String getPresetNameText() const { return presetName.getText(); }
    juce::String getMemoryText() const { return memory.getText(); }
    bool isMemoryBarVisible() const { return memoryBar.isVisible(); }
    double getMemoryBarValue() const { return memoryBar.getValue(); }

private:
    juce::Label presetName;
    juce::Label memory;
    juce::Slider memoryBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetInfo)
};
