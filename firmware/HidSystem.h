#pragma once

#include "firmware/DeviceInfo.h"
#include "firmware/HidDevice.h"

#include <memory>

namespace hid
{
// The system's USB HID devices: the real one is hidapi, the demo and the tests
// use the virtual bootloader. Both operations are thread-safe: the message
// thread enumerates once a second while the firmware worker may enumerate,
// open and write.
class HidSystem
{
public:
    virtual ~HidSystem() = default;

    // The devices with these identifiers, in the order the system lists them.
    virtual juce::Array<DeviceInfo> enumerate (juce::uint16 vendorId, juce::uint16 productId) = 0;

    // Null when the device cannot be opened; then `error` says why.
    virtual std::unique_ptr<HidDevice> open (const juce::String& path, juce::String& error) = 0;
};
} // namespace hid
