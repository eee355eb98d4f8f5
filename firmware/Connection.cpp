/*
 * Wraps a HID device pointer it does not own, together with the device's enumeration record, and
 * turns each raw write into a juce::Result that carries the error text.
 */
#include "firmware/Connection.h"

#include "firmware/BootloaderReport.h"

namespace hid
{
Connection::Connection (HidDevice* deviceToUse, DeviceInfo infoToUse)
    : device (deviceToUse), info (std::move (infoToUse))
{
}

juce::Result Connection::write (const juce::uint8* report) const
{
    if (device == nullptr)
        return juce::Result::fail ({});

    // Zero and negative returns are handled separately below; any positive return counts as
    // success.
    const auto written = device->write (report, BootloaderReport::reportSize);

    if (written == 0)
        return juce::Result::fail (juce::translate ("no bytes written"));

    // An empty text becomes "Unknown Error" in juce::Result.
    if (written < 0)
        return juce::Result::fail (juce::translate (device->getLastError()));

    return juce::Result::ok();
}
} // namespace hid
