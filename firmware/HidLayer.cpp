#include "firmware/HidLayer.h"

namespace hid
{
HidLayer::HidLayer (HidSystem& systemToUse) : system (systemToUse) {}

bool HidLayer::isBootloaderPresent()
{
    return ! system.enumerate (bootloaderVendorId, bootloaderProductId).isEmpty();
}

DeviceInfo HidLayer::findBootloader()
{
    const auto found = system.enumerate (bootloaderVendorId, bootloaderProductId);
    return found.isEmpty() ? DeviceInfo() : found.getReference (0);
}

Connection HidLayer::connect (const DeviceInfo& info)
{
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
