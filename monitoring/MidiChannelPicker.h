#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Sixteen ticks, one per MIDI channel, and "All", for the monitor's channel
// filter; shown in a call-out from the toolbar. Each tick is named "Channel N"
// for screen readers, and Tab moves between them. Message thread only.
class MidiChannelPicker : public juce::Component
{
public:
    static constexpr int numChannels = 16;

    // shown[0] is channel 1.
    explicit MidiChannelPicker (const std::array<bool, numChannels>& shown);

    // Called for each channel (1 to 16) whose tick changed.
    std::function<void (int channel, bool shouldShow)> onChannelChange;

    // Puts the keyboard focus on "All".
    void focusFirst();

    juce::ToggleButton& getAllButton() noexcept { return allButton; }
    juce::ToggleButton& getChannelButton (int channel) { return channelButtons[(size_t) channel - 1]; }

    void resized() override;

private:
    void setChannel (int channel, bool shouldShow);
    void showAllState();

    juce::ToggleButton allButton { "All" };
    std::array<juce::ToggleButton, numChannels> channelButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChannelPicker)
};
