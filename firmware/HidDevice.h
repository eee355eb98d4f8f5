#pragma once

#include <juce_core/juce_core.h>

namespace hid
{
// One opened HID device. Destroying it closes it. Used by one thread at a time
// (the firmware worker).
class HidDevice
{
public:
    virtual ~HidDevice() = default;

    // Writes one output report, its first byte the report number. As hid_write:
    // the number of bytes written, 0 when nothing was written, -1 on error.
    virtual int write (const juce::uint8* data, size_t size) = 0;

    // The text of the last error of this device; may be empty.
    virtual juce::String getLastError() = 0;

    // False when the mode could not be set.
    virtual bool setBlocking (bool shouldBlock) = 0;
};
} // namespace hid
