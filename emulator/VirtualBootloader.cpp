/*
 * Simulates a bootloader that appears as a HID device once the attached controller asks for update
 * mode. It takes firmware records through paced writes and, on a restart command, vanishes and
 * hands the controller back to its socket. enter unplugs the controller and sets appearAt; the
 * worker in run makes the bootloader present at that time and, after a restart, plugs the
 * controller back in at returnAt. One mutex guards all the state, and wake tells run that a
 * deadline changed. appearance changes on every appearing and vanishing, so a device opened
 * earlier then fails its writes.
 */
#include "emulator/VirtualBootloader.h"

#include "emulator/VirtualBootloaderDevice.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualFirmwareImage.h"
#include "emulator/ControllerSocket.h"
#include "firmware/BootloaderReport.h"
#include "firmware/HidLayer.h"

namespace
{
    // refused answers a write the device turns down; gone answers a write to a device that has
    // vanished or reappeared.
    const char* const refused = "Broken pipe";
    const char* const gone = "No such device";
} // namespace

VirtualBootloader::VirtualBootloader()
{
    // The worker runs until the destructor sets stopping and joins it.
    worker = std::thread ([this] { run(); });
}

VirtualBootloader::~VirtualBootloader()
{
    // Detaching first clears the controller's handler, so no update request can reach enter while
    // the worker stops.
    detach();

    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    wake.notify_all();
    worker.join();
}

void VirtualBootloader::attach (VirtualController& controllerToUse, ControllerSocket& socketToUse)
{
    // Detaching first drops any pending appearance or return and clears the old controller's
    // handler.
    detach();

    {
        const std::lock_guard<std::mutex> guard (lock);
        controller = &controllerToUse;
        socket = &socketToUse;
    }

    // The handler is set outside the lock because enter takes the lock itself.
    controllerToUse.setUpdateModeRequestHandler ([this] { enter(); });
}

void VirtualBootloader::detach()
{
    VirtualController* previous;

    {
        const std::lock_guard<std::mutex> guard (lock);
        previous = controller;
        controller = nullptr;
        socket = nullptr;
        // Clearing both deadlines keeps run from plugging a controller into a socket that is no
        // longer attached.
        appearAt.reset();
        returnAt.reset();
    }

    // Waits for a request being handled right now.
    if (previous != nullptr)
        previous->setUpdateModeRequestHandler (nullptr);
}

void VirtualBootloader::enter()
{
    ControllerSocket* leaving;

    {
        const std::lock_guard<std::mutex> guard (lock);

        // A repeated request is ignored while the bootloader is present or its appearance is
        // already scheduled.
        if (present || appearAt.has_value())
            return;

        leaving = socket;
        returnAt.reset();

        // With neverAppears the controller still unplugs, but nothing shows up in its place.
        if (! faults.neverAppears)
            appearAt = Clock::now() + std::chrono::milliseconds (entryDelayMs);
    }

    // The socket is unplugged outside the lock.
    if (leaving != nullptr)
        leaving->unplug();

    // The notification wakes run so it takes the new appearAt as its wake time.
    wake.notify_all();
}

void VirtualBootloader::appearNow()
{
    const std::lock_guard<std::mutex> guard (lock);
    appearAt.reset();
    returnAt.reset();

    // Calling this while present only cancels the deadlines and keeps the current appearance, so
    // open devices stay valid.
    if (! present)
    {
        present = true;
        ++appearance;
        transfer.clear();
        recordsTakenSinceAppearing = 0;
    }
}

bool VirtualBootloader::isPresent() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return present;
}

//==============================================================================
void VirtualBootloader::setEntryDelay (int milliseconds)
{
    const std::lock_guard<std::mutex> guard (lock);
    entryDelayMs = juce::jmax (0, milliseconds);
}

void VirtualBootloader::setReturnDelay (int milliseconds)
{
    const std::lock_guard<std::mutex> guard (lock);
    returnDelayMs = juce::jmax (0, milliseconds);
}

void VirtualBootloader::setReportInterval (double milliseconds)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Converts fractional milliseconds to clock ticks. For example, 0.5 becomes 500 microseconds
    // and a negative value becomes zero.
    reportInterval = std::chrono::duration_cast<Clock::duration> (
        std::chrono::duration<double, std::milli> (juce::jmax (0.0, milliseconds)));
}

void VirtualBootloader::setFaults (const BootloaderFaultPlan& plan)
{
    const std::lock_guard<std::mutex> guard (lock);
    faults = plan;
    // Negative counts and delays are held at zero, so the decrement in take cannot go below it.
    faults.writesToRefuse = juce::jmax (0, plan.writesToRefuse);
    faults.writeDelayMs = juce::jmax (0, plan.writeDelayMs);
}

BootloaderFaultPlan VirtualBootloader::getFaults() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return faults;
}

//==============================================================================
int VirtualBootloader::getNumWrites() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return numWrites;
}

int VirtualBootloader::getNumRecordsTaken() const
{
    const std::lock_guard<std::mutex> guard (lock);
    // Records are keyed by index, so a record sent twice counts once.
    return (int) transfer.size();
}

int VirtualBootloader::getNumRestarts() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return numRestarts;
}

int VirtualBootloader::getNumOpenDevices() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return numOpenDevices;
}

juce::String VirtualBootloader::getInstalledVersion() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return installedVersion;
}

double VirtualBootloader::getDeviceMilliseconds() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return std::chrono::duration<double, std::milli> (timeInWrites).count();
}

juce::String VirtualBootloader::devicePath()
{
    return "virtual-hidraw:quorvelium-bootloader";
}

//==============================================================================
juce::Array<hid::DeviceInfo> VirtualBootloader::enumerate (juce::uint16 vendorId, juce::uint16 productId)
{
    const std::lock_guard<std::mutex> guard (lock);
    juce::Array<hid::DeviceInfo> found;

    // An absent bootloader, or any other vendor or product ID, gives an empty list.
    if (present && vendorId == hid::HidLayer::bootloaderVendorId && productId == hid::HidLayer::bootloaderProductId)
    {
        hid::DeviceInfo info;
        info.path = devicePath();
        info.vendorId = vendorId;
        info.productId = productId;
        info.releaseNumber = 0x0100;
        info.manufacturer = "Quorvelium";
        info.product = "Quorvelium Bootloader";
        info.usagePage = 0xFF9C;
        info.usage = 0x0024;
        found.add (info);
    }

    return found;
}

std::unique_ptr<hid::HidDevice> VirtualBootloader::open (const juce::String& path, juce::String& error)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! present || path != devicePath())
    {
        error = "Failed to open a device with path '" + path + "': No such file or directory";
        return nullptr;
    }

    if (faults.openRefused)
    {
        error = "Failed to open a device with path '" + path + "': Permission denied";
        return nullptr;
    }

    // A new transfer begins with every opening.
    transfer.clear();
    transferCount = 0;
    ++numOpenDevices;
    error = {};

    if (onTrace != nullptr)
        onTrace ("hid open");

    // The device remembers this appearance, and take refuses it once the bootloader vanishes or
    // reappears.
    return std::make_unique<VirtualBootloaderDevice> (*this, appearance);
}

void VirtualBootloader::closeDevice()
{
    const std::lock_guard<std::mutex> guard (lock);
    --numOpenDevices;
}

int VirtualBootloader::write (int deviceAppearance, const juce::uint8* data, size_t size, juce::String& error)
{
    const auto started = Clock::now();
    Clock::time_point slot;

    {
        // Reports go out one per interval, as on the bus; a slow device takes longer.
        const std::lock_guard<std::mutex> guard (lock);
        // Each write reserves the next free slot. For example, with a 1 ms interval and no delay,
        // two writes started together at time t get t+1 ms and t+2 ms.
        slot = std::max (started, nextReportSlot) + reportInterval + std::chrono::milliseconds (faults.writeDelayMs);
        nextReportSlot = slot;
    }

    // The sleep happens without the lock, so other calls and the worker are not held up while a
    // write waits.
    if (slot > Clock::now())
        std::this_thread::sleep_until (slot);

    std::unique_lock<std::mutex> guard (lock);
    ++numWrites;

    // Everything until the result is the device's time, checking included.
    const auto result = take (deviceAppearance, data, size, error);
    // The measured time includes the wait for the slot as well as take.
    timeInWrites += Clock::now() - started;
    return result;
}

int VirtualBootloader::take (int deviceAppearance, const juce::uint8* data, size_t size, juce::String& error)
{

    // The order of the checks matters. A vanished device wins over refusals, and each refused
    // write uses up one of writesToRefuse.
    if (! present || deviceAppearance != appearance)
    {
        error = gone;
        return -1;
    }

    if (faults.writesToRefuse > 0)
    {
        --faults.writesToRefuse;
        error = refused;
        return -1;
    }

    if (size != BootloaderReport::reportSize || data[0] != 0)
    {
        error = "Invalid argument";
        return -1;
    }

    // A restart is handled before the vanishAfterRecords check, so it still works once the record
    // limit has been reached.
    if (BootloaderReport::isRestartCommand (data))
        return restart();

    // For example, with vanishAfterRecords at 3, three records are taken and the fourth write
    // makes the bootloader vanish.
    if (faults.vanishAfterRecords >= 0 && recordsTakenSinceAppearing >= faults.vanishAfterRecords)
    {
        vanish();
        error = gone;
        return -1;
    }

    const auto header = VirtualFirmwareImage::readRecord (data + 1);

    // A foreign or damaged record, one that does not fit the transfer, or the one a test refuses.
    if (! header.has_value() || header->count == 0 || header->index >= header->count
        || (transferCount != 0 && header->count != transferCount)
        || (int) header->index == faults.refusedRecord)
    {
        error = refused;
        return -1;
    }

    // The first accepted record fixes the count for the whole transfer.
    transferCount = header->count;
    // A repeated index replaces the earlier version text.
    transfer[header->index] = juce::String (header->version);
    ++recordsTakenSinceAppearing;
    return (int) size;
}

int VirtualBootloader::restart()
{
    ++numRestarts;
    // Indices are below count and map keys are distinct, so a size equal to count means every
    // index arrived. For example, count 3 with records 0 and 2 has size 2 and is not complete.
    bool complete = transferCount != 0 && transfer.size() == transferCount;
    const auto version = transfer.empty() ? juce::String() : transfer.begin()->second;

    for (const auto& record : transfer)
        complete = complete && record.second == version;

    // A partial or mixed-version transfer is dropped while the bootloader stays present. An empty
    // transfer falls through and restarts without a version.
    if (! transfer.empty() && ! complete)
    {
        // Nothing it could start from what it got: it stays, waiting for a whole image.
        transfer.clear();
        transferCount = 0;
        return (int) BootloaderReport::reportSize;
    }

    if (complete)
        installedVersion = version;

    // An empty returnVersion tells run to leave the controller's version text as it was.
    returnVersion = complete ? version : juce::String();
    vanish();

    // A return is scheduled only while a controller is attached.
    if (controller != nullptr)
        returnAt = Clock::now() + std::chrono::milliseconds (returnDelayMs);

    wake.notify_all();
    return (int) BootloaderReport::reportSize;
}

void VirtualBootloader::vanish()
{
    present = false;
    ++appearance;
    transfer.clear();
    transferCount = 0;
}

//==============================================================================
void VirtualBootloader::run()
{
    std::unique_lock<std::mutex> guard (lock);

    while (! stopping)
    {
        const auto now = Clock::now();

        // After a state change the loop restarts so it checks both deadlines against a fresh time.
        if (appearAt.has_value() && *appearAt <= now)
        {
            appearAt.reset();
            present = true;
            ++appearance;
            transfer.clear();
            transferCount = 0;
            recordsTakenSinceAppearing = 0;
            continue;
        }

        if (returnAt.has_value() && *returnAt <= now)
        {
            returnAt.reset();
            auto* returning = controller;
            auto* joining = socket;
            const auto version = returnVersion;
            // The controller and socket are called without the lock, since they may call back into
            // this object.
            guard.unlock();

            if (returning != nullptr && joining != nullptr)
            {
                if (version.isNotEmpty())
                    returning->getState().setVersionText (version);

                joining->plugIn (*returning);
            }

            guard.lock();
            continue;
        }

        // With no deadline the worker still wakes once a second. A notification from enter,
        // restart or the destructor wakes it earlier.
        auto wakeAt = now + std::chrono::seconds (1);

        if (appearAt.has_value())
            wakeAt = std::min (wakeAt, *appearAt);

        if (returnAt.has_value())
            wakeAt = std::min (wakeAt, *returnAt);

        wake.wait_until (guard, wakeAt);
    }
}
