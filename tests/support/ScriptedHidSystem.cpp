/*
 * Gives scripted HID answers. enumerate lists the test's devices only for the bootloader
 * identifiers and only within a window of time and write count. open hands out ScriptedDevice
 * objects that send writes back to the system, which records each report with the shared clock's
 * time and plays the next scripted result. Devices count themselves closed when destroyed, so
 * openDevices tells how many are still held.
 */
#include "tests/support/ScriptedHidSystem.h"

#include "firmware/HidLayer.h"

namespace
{
    class ScriptedDevice : public hid::HidDevice
    {
    public:
        ScriptedDevice (ScriptedHidSystem& ownerToUse, juce::String pathToUse)
            : owner (ownerToUse), path (std::move (pathToUse)) {}
        // Counted on destruction, so openDevices falls as soon as the layer releases a device.
        ~ScriptedDevice() override { ++owner.closed; }

        int write (const juce::uint8* data, size_t size) override { return owner.write (path, data, size, error); }
        juce::String getLastError() override { return error; }
        // Each call is counted; it succeeds unless the test set blockingRefused.
        bool setBlocking (bool) override { ++owner.blockingCalls; return ! owner.blockingRefused; }

    private:
        ScriptedHidSystem& owner;
        const juce::String path;
        juce::String error;
    };
} // namespace

ScriptedHidSystem::ScriptedHidSystem (juce::uint32& clock) : time (clock) {}

juce::Array<hid::DeviceInfo> ScriptedHidSystem::enumerate (juce::uint16 vendorId, juce::uint16 productId)
{
    ++enumerations;

    // For example, with listedFrom 100 and listedUntilWrites 2, at time 150 the devices are listed
    // after one write and not after two. The value -1 removes the write limit.
    const bool listed = time >= listedFrom && (listedUntilWrites < 0 || (int) written.size() < listedUntilWrites);

    if (! listed || vendorId != hid::HidLayer::bootloaderVendorId || productId != hid::HidLayer::bootloaderProductId)
        return {};

    return devices;
}

std::unique_ptr<hid::HidDevice> ScriptedHidSystem::open (const juce::String& path, juce::String& error)
{
    if (openError.isNotEmpty())
    {
        error = openError;
        return nullptr;
    }

    opened.add (path);
    return std::make_unique<ScriptedDevice> (*this, path);
}

int ScriptedHidSystem::write (const juce::String& path, const juce::uint8* data, size_t size, juce::String& error)
{
    // Recorded before a result is chosen, so failed writes appear in written too, stamped with the
    // time before takesMs is added.
    written.push_back ({ time, path, std::vector<juce::uint8> (data, data + size) });

    // With no scripted results left, every write reports its full size.
    if (writeResults.empty())
        return (int) size;

    const auto next = writeResults.front();
    writeResults.pop_front();
    // The clock is the test's variable, held by reference, so later enumerations and writes see
    // the advanced time.
    time += (juce::uint32) next.takesMs;
    error = next.error;
    return next.result;
}
