#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Status panel with the chip symbol, the firmware version and the button that
// starts a firmware update. The owner listens for presses on updateButton.
class FirmwareInfo : public juce::Component
{
public:
    FirmwareInfo();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows "Firmware <version>".
    void setFirmwareVersion (const juce::String& version);

    juce::String getVersionText() const { return version.getText(); }

private:
    juce::ImageComponent icon;
    juce::Label version;

public:
    juce::TextButton updateButton { "Update" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareInfo)
};
