#pragma once

#include "monitoring/MessageRateMeter.h"
#include "monitoring/MidiView.h"

#include <array>

// The "MIDI" tab: above the monitor's table, "Pause"/"Resume", filters by port,
// by channel (a button that opens a MidiChannelPicker) and by kind, a "Hex"
// switch for the data cells, and a rate meter that is updated twice a second (per port while
// the mouse is over it) and also tells how many messages were dropped. Message
// thread only.
class MidiMonitorView : public juce::Component,
                        private juce::Timer
{
public:
    static constexpr int rateIntervalMs = 500;
    static constexpr int toolbarHeight = 64;

    MidiMonitorView();
    ~MidiMonitorView() override;

    // Where the rate meter reads the link's counts.
    std::function<MusicalTrafficCounts()> readCounts;

    MidiView& getMidiView() noexcept { return midiView; }
    juce::String getRateText() const { return rateLabel.getText(); }

    // Reads the counts and shows the rate now; the timer does this twice a second.
    void updateRate();

    void resized() override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;
    void showPauseState();
    void showChannelState();
    void openChannelPicker();

    juce::TextButton pauseButton { "Pause" };
    juce::Label pausedLabel;
    juce::Label portsLabel { {}, "Ports:" };
    std::array<juce::ToggleButton, 2> portButtons;
    juce::TextButton channelsButton;
    juce::ToggleButton hexButton { "Hex" };
    juce::Label rateLabel;
    juce::Label showLabel { {}, "Show:" };
    std::array<juce::ToggleButton, numMidiMessageKinds> kindButtons;
    MidiView midiView;
    MessageRateMeter rateMeter;
    bool rateHovered = false; // the meter shows each port's rate while the mouse is over it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitorView)
};
