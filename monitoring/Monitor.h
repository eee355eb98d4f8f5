#pragma once

#include "device/DeviceStatus.h"
#include "widgets/StatusPanel.h"

// The connection panel: the USB symbol and the name of the connection state.
// (The MIDI monitor is MidiMonitorView.)
// Message thread only.
class Monitor : public StatusPanel
{
public:
    Monitor();

    void showDevice (const DeviceStatus& status);

    // The name the panel gives a state; the USB port check prints it too.
    static juce::String stateText (DeviceStatus::State state);

    juce::String getStatusText() const { return status.getText(); }

private:
    juce::Label status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Monitor)
};
