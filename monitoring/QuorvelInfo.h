#pragma once

#include "device/DeviceStatus.h"
#include "widgets/StatusPanel.h"

// Status panel with the logo, the product name, the serial number and the
// hardware revision. Message thread only.
class QuorvelInfo : public StatusPanel
{
public:
    QuorvelInfo();

    // The serial as reported, "serial# N/A" until the device has reported.
    void showDevice (const DeviceStatus& status);

    juce::String getNameText() const { return name.getText(); }
    juce::String getSerialText() const { return serial.getText(); }
    juce::String getHardwareText() const { return hardware.getText(); }

private:
    juce::Label name;
    juce::Label serial;
    juce::Label hardware;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelInfo)
};
