#pragma once

#include "monitoring/MessageRateMeter.h"
#include "monitoring/MidiView.h"

#include <array>

class UserDialogs;

// The "MIDI" tab: above the monitor's table, "Pause"/"Resume", filters by port,
// by channel (a button that opens a MidiChannelPicker) and by kind, a "Hex"
// switch for the data cells, a rate meter that is updated twice a second (per
// port while the mouse is over it) and also tells how many messages were
// dropped, and "Export..." for the rows the table shows. Message thread only.
class MidiMonitorView : public juce::Component,
                        private juce::Timer
{
public:
    static constexpr int rateIntervalMs = 500;
    static constexpr int toolbarHeight = 64;

    // Exporting asks through the dialogs; without them there is nothing to export to.
    explicit MidiMonitorView (UserDialogs* dialogs = nullptr);
    ~MidiMonitorView() override;

    // Where the rate meter reads the link's counts.
    std::function<MusicalTrafficCounts()> readCounts;

    MidiView& getMidiView() noexcept { return midiView; }
    juce::String getRateText() const { return rateLabel.getText(); }

    // Reads the counts and shows the rate now; the timer does this twice a second.
    void updateRate();

    // Asks for a file and writes the shown rows to it in the format its
    // extension names (MidiMonitorExport; a Standard MIDI File without one),
    // then says where they went or why they did not.
    void exportShown();

    void resized() override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;
    void showPauseState();
    void showChannelState();
    void openChannelPicker();
    juce::StringArray columnTitles();

    UserDialogs* const dialogs;

    juce::TextButton pauseButton { "Pause" };
    juce::Label pausedLabel;
    juce::Label portsLabel { {}, "Ports:" };
    std::array<juce::ToggleButton, 2> portButtons;
    juce::TextButton channelsButton;
    juce::ToggleButton hexButton { "Hex" };
    juce::Label rateLabel;
    juce::TextButton exportButton { "Export..." };
    juce::Label showLabel { {}, "Show:" };
    std::array<juce::ToggleButton, numMidiMessageKinds> kindButtons;
    MidiView midiView;
    MessageRateMeter rateMeter;
    bool rateHovered = false; // the meter shows each port's rate while the mouse is over it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitorView)
};
