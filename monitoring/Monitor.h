#pragma once

#include "device/DeviceStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Status panel with the USB symbol and the name of the connection state.
// Message thread only.
class Monitor : public juce::Component
{
public:
    Monitor();

    void paint (juce::Graphics& g) override;
    void resized() override;

    void showDevice (const DeviceStatus& status);

    // The name the panel gives a state; the USB port check prints it too.
    static juce::String stateText (DeviceStatus::State state);

    juce::String getStatusText() const { return status.getText(); }

private:
    juce::ImageComponent icon;
    juce::Label status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Monitor)
};
