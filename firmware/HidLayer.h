#pragma once

#include "firmware/Connection.h"
#include "firmware/HidSystem.h"

#include <memory>
#include <mutex>

namespace hid
{
// Finds, opens and holds the controller's USB HID bootloader. Holds one current
// device with its record and a connected flag; the device is closed when it is
// replaced and on disconnect.
//
// Devices with the bootloader's identifiers that are not the controller's (see
// BootloaderOwnership) are passed over: set them with setOtherDevices.
// isBootloaderPresent, listBootloaderPaths and setOtherDevices touch none of
// the connection's state and may be called on any thread (the poll calls them
// on the message thread). Everything else is called by the firmware worker
// only, one update at a time.
class HidLayer
{
public:
    static constexpr juce::uint16 bootloaderVendorId = 0x16C0;
    static constexpr juce::uint16 bootloaderProductId = 0x0478;

    explicit HidLayer (HidSystem& systemToUse);

    bool isBootloaderPresent();

    // The first device the system lists with the bootloader's identifiers, or a
    // default record (empty path) when there is none.
    DeviceInfo findBootloader();

    // Every device listed with the bootloader's identifiers, other devices' included.
    juce::StringArray listBootloaderPaths();

    // The devices, by path, that are not the controller's bootloader.
    void setOtherDevices (const juce::StringArray& paths);

    // Closes the current device, then opens this one. On failure nothing is
    // open, the flag is false and getLastOpenError says why.
    Connection connect (const DeviceInfo& info);

    bool isConnected() const noexcept { return connected; }
    Connection currentConnection() const;
    juce::String getLastOpenError() const { return lastOpenError; }

    // Later writes wait until the report has gone out. False when the mode could not be set.
    bool setBlocking (const Connection& connection);

    // Closes the current device.
    void disconnect();

private:
    juce::Array<DeviceInfo> listControllerBootloaders();

    HidSystem& system;
    std::mutex otherDevicesLock;
    juce::StringArray otherDevices;
    std::unique_ptr<HidDevice> device;
    DeviceInfo currentInfo;
    bool connected = false;
    juce::String lastOpenError;

    JUCE_DECLARE_NON_COPYABLE (HidLayer)
};
} // namespace hid
