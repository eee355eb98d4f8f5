#include "monitoring/MidiMonitorView.h"

namespace
{
    const char* const kindIds[] = { "notes", "controllers", "program-changes", "real-time", "sysex", "other" };
    constexpr int kindWidths[] = { 70, 100, 135, 200, 70, 70 };
}

MidiMonitorView::MidiMonitorView()
{
    pauseButton.setComponentID ("midi-pause");
    pauseButton.onClick = [this] { midiView.setPaused (! midiView.isPaused()); };
    addAndMakeVisible (pauseButton);

    pausedLabel.setComponentID ("midi-paused");
    addAndMakeVisible (pausedLabel);

    addAndMakeVisible (portsLabel);

    for (int port = 0; port < 2; ++port)
    {
        auto& button = portButtons[(size_t) port];
        button.setButtonText (juce::String (port + 1));
        button.setComponentID ("midi-port-" + juce::String (port + 1));
        button.setTitle ("Port " + juce::String (port + 1));
        button.setToggleState (true, juce::dontSendNotification);
        button.onClick = [this, port, &button] { midiView.setPortShown (port, button.getToggleState()); };
        addAndMakeVisible (button);
    }

    rateLabel.setComponentID ("midi-rate");
    rateLabel.setJustificationType (juce::Justification::centredRight);
    rateLabel.addMouseListener (this, false);
    addAndMakeVisible (rateLabel);

    addAndMakeVisible (showLabel);

    for (int i = 0; i < numMidiMessageKinds; ++i)
    {
        const auto kind = static_cast<MidiMessageKind> (i);
        auto& button = kindButtons[(size_t) i];
        button.setButtonText (midiMessageKindName (kind));
        button.setComponentID ("midi-show-" + juce::String (kindIds[i]));
        button.setToggleState (true, juce::dontSendNotification);
        button.onClick = [this, kind, &button] { midiView.setKindShown (kind, button.getToggleState()); };
        addAndMakeVisible (button);
    }

    midiView.onRowsChange = [this] { showPauseState(); };
    addAndMakeVisible (midiView);

    updateRate();
    startTimer (rateIntervalMs);
}

MidiMonitorView::~MidiMonitorView()
{
    stopTimer();
}

void MidiMonitorView::showPauseState()
{
    const auto paused = midiView.isPaused();
    pauseButton.setButtonText (paused ? "Resume" : "Pause");
    pausedLabel.setText (paused ? MessageRateMeter::withThousands ((juce::uint64) midiView.getArrivedWhilePaused()) + " new"
                                : juce::String(),
                         juce::dontSendNotification);
}

void MidiMonitorView::updateRate()
{
    if (readCounts)
        rateMeter.update (readCounts(), juce::Time::getMillisecondCounterHiRes() / 1000.0);

    rateLabel.setText (rateHovered ? rateMeter.getPerPortText().replace ("\n", ", ") : rateMeter.getText(),
                       juce::dontSendNotification);
}

void MidiMonitorView::mouseEnter (const juce::MouseEvent& event)
{
    if (event.eventComponent == &rateLabel)
    {
        rateHovered = true;
        updateRate();
    }
}

void MidiMonitorView::mouseExit (const juce::MouseEvent& event)
{
    if (event.eventComponent == &rateLabel)
    {
        rateHovered = false;
        updateRate();
    }
}

void MidiMonitorView::timerCallback()
{
    updateRate();
}

void MidiMonitorView::resized()
{
    auto area = getLocalBounds();
    auto toolbar = area.removeFromTop (juce::jmin (toolbarHeight, area.getHeight()));
    midiView.setBounds (area);

    auto first = toolbar.removeFromTop (toolbar.getHeight() / 2).reduced (4, 2);
    pauseButton.setBounds (first.removeFromLeft (90));
    first.removeFromLeft (12);
    portsLabel.setBounds (first.removeFromLeft (50));
    for (auto& button : portButtons)
        button.setBounds (first.removeFromLeft (48));
    first.removeFromLeft (12);
    pausedLabel.setBounds (first.removeFromLeft (140));
    rateLabel.setBounds (first);

    auto second = toolbar.reduced (4, 2);
    showLabel.setBounds (second.removeFromLeft (50));
    for (size_t i = 0; i < kindButtons.size(); ++i)
        kindButtons[i].setBounds (second.removeFromLeft (kindWidths[i]));
}
