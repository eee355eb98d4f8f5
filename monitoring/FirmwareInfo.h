#pragma once

#include "device/DeviceStatus.h"
#include "widgets/StatusPanel.h"

// Status panel with the chip symbol, the firmware version and the button that
// starts a firmware update. While the controller is in update mode the version
// line gives way to "Leave update mode". The owner sets the buttons' onClick.
// Message thread only.
class FirmwareInfo : public StatusPanel
{
public:
    FirmwareInfo();

    void resized() override;

    // "Firmware <version>", with "N/A" until the device has reported; in
    // update mode "Leave update mode" in place of that line.
    void showDevice (const DeviceStatus& status);

    juce::String getVersionText() const { return version.getText(); }

private:
    juce::Label version;

public:
    juce::TextButton updateButton { "Update" };
    juce::TextButton leaveButton { "Leave update mode" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareInfo)
};
