/*
 * Forwards each write to the bootloader, tagged with the appearance this handle was opened on, and
 * reports its closing to the bootloader when destroyed.
 */
#include "emulator/VirtualBootloaderDevice.h"

#include "emulator/VirtualBootloader.h"

VirtualBootloaderDevice::VirtualBootloaderDevice (VirtualBootloader& ownerToUse, int appearanceOpened)
    : owner (ownerToUse), appearance (appearanceOpened)
{
}

VirtualBootloaderDevice::~VirtualBootloaderDevice()
{
    owner.closeDevice();
}

int VirtualBootloaderDevice::write (const juce::uint8* data, size_t size)
{
    return owner.write (appearance, data, size, lastError);
}
