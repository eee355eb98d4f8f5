/*
 * Shows the logo, the product name, the serial number and the hardware revision. showDevice
 * updates the last two from a DeviceStatus.
 */
#include "monitoring/QuorvelInfo.h"

#include "BinaryData.h"

QuorvelInfo::QuorvelInfo()
    : StatusPanel (juce::ImageCache::getFromMemory (BinaryData::qvl_png, BinaryData::qvl_pngSize), { 8, 5, 33, 33 }, 45)
{
    name.setText ("Quorvelium", juce::dontSendNotification);
    addLine (name, 20, Style::main);
    addLine (serial, 15, Style::secondary);
    // Holds only until the first showDevice, which writes the reported revision whether or not the
    // device's info has arrived.
    hardware.setText ("HW version 2.3", juce::dontSendNotification);
    addLine (hardware, 15, Style::secondary);
}

void QuorvelInfo::showDevice (const DeviceStatus& status)
{
    serial.setText (status.infoReceived ? status.serial : juce::String ("serial# N/A"), juce::dontSendNotification);
    hardware.setText (status.hwRevision, juce::dontSendNotification);
}
