#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Status panel with the USB symbol and the name of the connection state.
class Monitor : public juce::Component
{
public:
    Monitor();

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setConnectionStatus (const juce::String& text);

    juce::String getStatusText() const { return status.getText(); }

private:
    juce::ImageComponent icon;
    juce::Label status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Monitor)
};
