#pragma once

#include <juce_core/juce_core.h>

namespace hid
{
// One HID device as the enumeration reported it, with its own copies of all strings.
struct DeviceInfo
{
    juce::String path;              // what opening the device needs
    juce::uint16 vendorId = 0;
    juce::uint16 productId = 0;
    juce::String serialNumber;
    juce::uint16 releaseNumber = 0;
    juce::String manufacturer;
    juce::String product;
    juce::uint16 usagePage = 0;
    juce::uint16 usage = 0;
    int interfaceNumber = 0;
};
} // namespace hid
