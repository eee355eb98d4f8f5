/*
 * Implements HidSystem on hidapi. enumerate copies hidapi's device list into DeviceInfo records,
 * and open wraps a hidapi handle in HidapiDevice, which closes it when destroyed. hid_init and
 * hid_exit bracket the object's life, and globalLock serialises the global hidapi calls, so the
 * error read after a failed open belongs to that open.
 */
#include "firmware/HidapiSystem.h"

#include <hidapi.h>

namespace hid
{
namespace
{
    juce::String fromWide (const wchar_t* text)
    {
        // hidapi gives null for absent strings; they become empty text.
        return text != nullptr ? juce::String (text) : juce::String();
    }

    // One opened hidapi device; closed with the object.
    class HidapiDevice : public HidDevice
    {
    public:
        explicit HidapiDevice (hid_device* deviceToUse) : device (deviceToUse) {}
        ~HidapiDevice() override { hid_close (device); }

        int write (const juce::uint8* data, size_t size) override
        {
            return hid_write (device, data, size);
        }

        juce::String getLastError() override
        {
            return fromWide (hid_error (device));
        }

        bool setBlocking (bool shouldBlock) override
        {
            // hidapi takes the opposite flag, 0 meaning blocking, and returns 0 on success.
            return hid_set_nonblocking (device, shouldBlock ? 0 : 1) == 0;
        }

    private:
        hid_device* const device;

        JUCE_DECLARE_NON_COPYABLE (HidapiDevice)
    };
} // namespace

HidapiSystem::HidapiSystem()
{
    // Enumerating would initialise on first use, from whichever thread; do it here.
    const std::lock_guard<std::mutex> guard (globalLock);
    hid_init();
}

HidapiSystem::~HidapiSystem()
{
    const std::lock_guard<std::mutex> guard (globalLock);
    hid_exit();
}

juce::Array<DeviceInfo> HidapiSystem::enumerate (juce::uint16 vendorId, juce::uint16 productId)
{
    juce::Array<DeviceInfo> found;
    const std::lock_guard<std::mutex> guard (globalLock);
    auto* list = hid_enumerate (vendorId, productId);

    for (auto* entry = list; entry != nullptr; entry = entry->next)
    {
        DeviceInfo info;
        // A null path becomes an empty one, which HidLayer::connect answers with "no device".
        info.path = juce::String::fromUTF8 (entry->path != nullptr ? entry->path : "");
        info.vendorId = entry->vendor_id;
        info.productId = entry->product_id;
        info.serialNumber = fromWide (entry->serial_number);
        info.releaseNumber = entry->release_number;
        info.manufacturer = fromWide (entry->manufacturer_string);
        info.product = fromWide (entry->product_string);
        info.usagePage = entry->usage_page;
        info.usage = entry->usage;
        info.interfaceNumber = entry->interface_number;
        found.add (info);
    }

    // The list is freed only after every entry has been copied out, since the records point into
    // it.
    if (list != nullptr)
        hid_free_enumeration (list);

    return found;
}

std::unique_ptr<HidDevice> HidapiSystem::open (const juce::String& path, juce::String& error)
{
    const std::lock_guard<std::mutex> guard (globalLock);

    if (auto* device = hid_open_path (path.toRawUTF8()))
    {
        error = {};
        return std::make_unique<HidapiDevice> (device);
    }

    // Still under the lock, so no other open or enumerate can replace the global error text before
    // it is read.
    error = fromWide (hid_error (nullptr));
    return nullptr;
}
} // namespace hid
