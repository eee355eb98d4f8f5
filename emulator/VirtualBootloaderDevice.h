#pragma once

#include "firmware/HidDevice.h"

class VirtualBootloader;

// One opened handle of the virtual bootloader. Writes fail with "No such device"
// once the bootloader it was opened on has left. Used by one thread at a time.
class VirtualBootloaderDevice : public hid::HidDevice
{
public:
    VirtualBootloaderDevice (VirtualBootloader& owner, int appearance);
    ~VirtualBootloaderDevice() override;

    int write (const juce::uint8* data, size_t size) override;
    juce::String getLastError() override { return lastError; }
    bool setBlocking (bool) override { return true; } // its writes always wait

private:
    VirtualBootloader& owner;
    const int appearance;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (VirtualBootloaderDevice)
};
