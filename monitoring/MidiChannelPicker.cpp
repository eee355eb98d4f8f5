/*
 * Shows sixteen channel toggles in a grid below an "All" toggle. After every channel handler and
 * every setChannel that changes a channel, showAllState sets All to whether every channel is
 * ticked. Clicking a channel refreshes All and reports that channel. Clicking All passes each
 * channel through setChannel, which reports only the ones that flip. All toggle states are set
 * without notifications, so only these handlers report changes.
 */
#include "monitoring/MidiChannelPicker.h"

namespace
{
    constexpr int columns = 4;
    constexpr int tickWidth = 52;
    constexpr int tickHeight = 26;
    constexpr int margin = 4;
}

MidiChannelPicker::MidiChannelPicker (const std::array<bool, numChannels>& shown)
{
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    allButton.setComponentID ("midi-channel-all");
    allButton.setTitle ("All channels");
    allButton.onClick = [this]
    {
        // Ticking "All" shows every channel; unticking it hides them all, so one can be picked.
        const auto showAll = allButton.getToggleState();
        for (int channel = 1; channel <= numChannels; ++channel)
            setChannel (channel, showAll);
    };
    addAndMakeVisible (allButton);

    for (int channel = 1; channel <= numChannels; ++channel)
    {
        auto& button = getChannelButton (channel);
        button.setButtonText (juce::String (channel));
        button.setTitle ("Channel " + juce::String (channel));
        button.setComponentID ("midi-channel-" + juce::String (channel));
        button.setToggleState (shown[(size_t) channel - 1], juce::dontSendNotification);
        // The button is captured by reference; it is an element of channelButtons and lives as
        // long as the picker.
        button.onClick = [this, channel, &button]
        {
            showAllState();
            if (onChannelChange)
                onChannelChange (channel, button.getToggleState());
        };
        addAndMakeVisible (button);
    }

    showAllState();
    // The height holds one row for All plus 16 / 4 = 4 rows of channels: 2*4 + 5*26 = 138 px. The
    // width is 2*4 + 4*52 = 216 px.
    setSize (2 * margin + columns * tickWidth, 2 * margin + (1 + numChannels / columns) * tickHeight);
}

void MidiChannelPicker::setChannel (int channel, bool shouldShow)
{
    auto& button = getChannelButton (channel);

    // Ticks that are already in the requested state stop here, so All's handler reports only the
    // channels that actually change.
    if (button.getToggleState() == shouldShow)
        return;

    button.setToggleState (shouldShow, juce::dontSendNotification);
    showAllState();

    if (onChannelChange)
        onChannelChange (channel, shouldShow);
}

void MidiChannelPicker::showAllState()
{
    const auto all = std::all_of (channelButtons.begin(), channelButtons.end(), [] (const auto& b) { return b.getToggleState(); });
    allButton.setToggleState (all, juce::dontSendNotification);
}

void MidiChannelPicker::focusFirst()
{
    allButton.grabKeyboardFocus();
}

void MidiChannelPicker::resized()
{
    auto area = getLocalBounds().reduced (margin);
    allButton.setBounds (area.removeFromTop (tickHeight).withWidth (2 * tickWidth));

    // Channel i + 1 goes to column i % 4 and row i / 4 below All, so channels 1 to 4 fill the
    // first row.
    for (int i = 0; i < numChannels; ++i)
        channelButtons[(size_t) i].setBounds (area.getX() + (i % columns) * tickWidth, area.getY() + (i / columns) * tickHeight,
                                              tickWidth, tickHeight);
}
