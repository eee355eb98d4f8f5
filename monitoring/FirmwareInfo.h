#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Status panel with the chip symbol, the firmware version and the button that
// starts a firmware update. While the controller is in update mode the version
// line gives way to "Leave update mode". The owner sets the buttons' onClick.
// Message thread only.
class FirmwareInfo : public juce::Component
{
public:
    FirmwareInfo();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows "Firmware <version>".
    void setFirmwareVersion (const juce::String& version);

    juce::String getVersionText() const { return version.getText(); }

    // Shows "Leave update mode" in place of the version line, or the version again.
    void setUpdateMode (bool isInUpdateMode);

private:
    juce::ImageComponent icon;
    juce::Label version;

public:
    juce::TextButton updateButton { "Update" };
    juce::TextButton leaveButton { "Leave update mode" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareInfo)
};
