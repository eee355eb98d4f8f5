/*
 * Shows the USB symbol and one clipped line naming the device's connection state. showDevice
 * passes the state through stateText, a static mapping that needs no panel.
 */
#include "monitoring/Monitor.h"

#include "BinaryData.h"

Monitor::Monitor()
    : StatusPanel (juce::ImageCache::getFromMemory (BinaryData::usb_png, BinaryData::usb_pngSize), { 6, 5, 32, 32 }, 47)
{
    addLine (status, 15, Style::main, LongText::clipped);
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

    // Reached only for a value outside the four named states, and then leaves the line empty.
    return {};
}
