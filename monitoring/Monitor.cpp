#include "monitoring/Monitor.h"

#include "BinaryData.h"

Monitor::Monitor()
{
    icon.setImage (juce::ImageCache::getFromMemory (BinaryData::usb_png, BinaryData::usb_pngSize),
                   juce::RectanglePlacement::centred);
    addAndMakeVisible (icon);
    addAndMakeVisible (status);
}

void Monitor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void Monitor::resized()
{
    const auto w = getWidth();
    icon.setBounds (6, 5, 32, 32);
    // Full width on purpose: the panel clips the line.
    status.setBounds (47, 0, w, 15);
}

void Monitor::showDevice (const DeviceStatus& device)
{
    status.setText (stateText (device.state), juce::dontSendNotification);
}

juce::String Monitor::stateText (DeviceStatus::State state)
{
    switch (state)
    {
        case DeviceStatus::disconnected: return "Disconnected";
        case DeviceStatus::connected:    return "Connected";
        case DeviceStatus::updateMode:   return "Update mode";
        case DeviceStatus::inUse:        return "In use by another program";
    }

    return {};
}
