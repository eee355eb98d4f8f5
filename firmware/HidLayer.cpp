/*
 * Wraps a HidSystem with the controller's bootloader identifiers. Lookups drop the paths given to
 * setOtherDevices, while connect, setBlocking and disconnect act on the one device this layer
 * owns, so setBlocking is only useful after a successful connect.
 */
#include "firmware/HidLayer.h"

namespace hid
{
HidLayer::HidLayer (HidSystem& systemToUse) : system (systemToUse) {}

juce::Array<DeviceInfo> HidLayer::listControllerBootloaders()
{
    auto found = system.enumerate (bootloaderVendorId, bootloaderProductId);
    // The lock covers only the filter, not the enumeration, so setOtherDevices on another thread
    // waits no longer than that.
    const std::lock_guard<std::mutex> guard (otherDevicesLock);
    found.removeIf ([this] (const DeviceInfo& info) { return otherDevices.contains (info.path); });
    return found;
}

bool HidLayer::isBootloaderPresent()
{
    return ! listControllerBootloaders().isEmpty();
}

DeviceInfo HidLayer::findBootloader()
{
    const auto found = listControllerBootloaders();
    // An empty list gives a record with an empty path, which connect turns into the error "no
    // device".
    return found.isEmpty() ? DeviceInfo() : found.getReference (0);
}

juce::StringArray HidLayer::listBootloaderPaths()
{
    juce::StringArray paths;
    for (const auto& info : system.enumerate (bootloaderVendorId, bootloaderProductId))
        paths.add (info.path);
    return paths;
}

void HidLayer::setOtherDevices (const juce::StringArray& paths)
{
    const std::lock_guard<std::mutex> guard (otherDevicesLock);
    otherDevices = paths;
}

Connection HidLayer::connect (const DeviceInfo& info)
{
    // The old device is closed before anything is opened, so a failed connect leaves nothing open
    // and the flag false.
    connected = false;
    device.reset();
    lastOpenError = {};

    if (info.path.isEmpty())
    {
        lastOpenError = "no device";
    }
    else
    {
        device = system.open (info.path, lastOpenError);

        if (device != nullptr)
        {
            currentInfo = info;
            connected = true;
        }
        else if (lastOpenError.isEmpty())
        {
            lastOpenError = "Unknown Error";
        }
    }

    return currentConnection();
}

Connection HidLayer::currentConnection() const
{
    return { device.get(), currentInfo };
}

bool HidLayer::setBlocking (const Connection& connection)
{
    // Both the given connection and the owned device must be open; the mode is set on the owned
    // one.
    if (! connection.isOpen() || device == nullptr)
        return false;

    return device->setBlocking (true);
}

void HidLayer::disconnect()
{
    connected = false;
    device.reset();
}
} // namespace hid
