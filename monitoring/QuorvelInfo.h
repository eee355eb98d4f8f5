#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Status panel with the logo, the product name, the serial number and the
// hardware revision.
class QuorvelInfo : public juce::Component
{
public:
    QuorvelInfo();

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setSerialNumber (const juce::String& text);
    void setHardwareRevision (const juce::String& text);

    juce::String getNameText() const { return name.getText(); }
    juce::String getSerialText() const { return serial.getText(); }
    juce::String getHardwareText() const { return hardware.getText(); }

private:
    juce::ImageComponent icon;
    juce::Label name;
    juce::Label serial;
    juce::Label hardware;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelInfo)
};
