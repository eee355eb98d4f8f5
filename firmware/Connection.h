#pragma once

#include "firmware/DeviceInfo.h"
#include "firmware/HidDevice.h"

namespace hid
{
// The opened bootloader as handed to callers: the device (may be null) and a copy
// of its record. It does not own the device; destroying it closes nothing, and it
// is valid only until the layer that made it connects again or disconnects.
// Used on the firmware worker thread.
class Connection
{
public:
    Connection() = default;
    Connection (HidDevice* deviceToUse, DeviceInfo infoToUse);

    bool isOpen() const noexcept { return device != nullptr; }
    const DeviceInfo& getInfo() const noexcept { return info; }

    // Writes one report of exactly BootloaderReport::reportSize bytes, one
    // attempt. Fails with "no bytes written" when nothing went out, with the
    // device's error text on an error ("Unknown Error" when it has none, or
    // when nothing is open).
    juce::Result write (const juce::uint8* report) const;

private:
    HidDevice* device = nullptr;
    DeviceInfo info;
};
} // namespace hid
