#pragma once

#include "emulator/BootloaderFaultPlan.h"
#include "firmware/HidSystem.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

class ControllerSocket;
class VirtualController;

// The USB HID bootloader of the virtual controller (vendor 0x16C0, product 0x0478).
//
// Attached to a controller and where it is plugged in, the controller's update-mode
// request makes the controller leave as a MIDI device and the bootloader appear
// after the entry delay. It takes reports at a full-speed device's pace (one per
// millisecond by default) and checks each record of the virtual image format
// (VirtualFirmwareImage) as it arrives. Opening the device starts a new transfer.
// On the restart command it checks the whole transfer: a complete image makes it
// leave and the controller come back with the image's version; a transfer with
// nothing in it starts the current firmware; an incomplete or inconsistent one
// keeps it in the bootloader.
//
// Error texts are those hidraw gives: "Broken pipe" for a refused report, "No
// such device" once the device has gone. Thread-safe; the delayed appearance and
// return run on the bootloader's own thread. It must outlive the devices opened
// through it.
class VirtualBootloader : public hid::HidSystem
{
public:
    VirtualBootloader();
    ~VirtualBootloader() override;

    // Both must outlive the attachment. The controller's update-mode request is
    // taken over.
    void attach (VirtualController& controller, ControllerSocket& socket);
    void detach();

    // The controller restarts into the bootloader: it leaves the MIDI system now
    // and the bootloader appears after the entry delay.
    void enter();

    // Present at once, as a controller that was started in its bootloader.
    void appearNow();
    bool isPresent() const;

    //==============================================================================
    void setEntryDelay (int milliseconds);        // 1500 by default
    void setReturnDelay (int milliseconds);       // from the restart to the MIDI ports; 1500 by default
    void setReportInterval (double milliseconds); // 1.0 by default; 0 takes reports at once

    // How it misbehaves, set as a whole; refused writes used up so far show in getFaults.
    void setFaults (const BootloaderFaultPlan& plan);
    BootloaderFaultPlan getFaults() const;

    //==============================================================================
    // Inspection.

    // One line each time the bootloader is opened ("hid open"), for the demo's
    // trace; called on the opening thread. Set it before the bootloader is used.
    std::function<void (const juce::String& line)> onTrace;

    int getNumWrites() const;          // every report offered, taken or refused
    int getNumRecordsTaken() const;    // in the current transfer
    int getNumRestarts() const;        // restart commands taken
    int getNumOpenDevices() const;     // opened and not yet closed
    juce::String getInstalledVersion() const; // the last image installed; empty before
    double getDeviceMilliseconds() const;     // spent inside writes, pacing included

    static juce::String devicePath();

    //==============================================================================
    juce::Array<hid::DeviceInfo> enumerate (juce::uint16 vendorId, juce::uint16 productId) override;
    std::unique_ptr<hid::HidDevice> open (const juce::String& path, juce::String& error) override;

    // Called by the devices it opened.
    int write (int appearance, const juce::uint8* data, size_t size, juce::String& error);
    void closeDevice();

private:
    using Clock = std::chrono::steady_clock;

    void run();
    int take (int deviceAppearance, const juce::uint8* data, size_t size, juce::String& error); // lock held
    int restart();  // lock held; the write's result
    void vanish();  // lock held

    mutable std::mutex lock;
    std::condition_variable wake;

    VirtualController* controller = nullptr;
    ControllerSocket* socket = nullptr;

    bool present = false;
    int appearance = 0;     // every appearance invalidates the devices of the last one
    int entryDelayMs = 1500;
    int returnDelayMs = 1500;
    Clock::duration reportInterval = std::chrono::milliseconds (1);
    Clock::time_point nextReportSlot {};

    BootloaderFaultPlan faults;

    std::map<juce::uint32, juce::String> transfer; // record index -> version, this transfer
    juce::uint32 transferCount = 0;
    int recordsTakenSinceAppearing = 0;

    int numWrites = 0, numRestarts = 0, numOpenDevices = 0;
    juce::String installedVersion;
    Clock::duration timeInWrites {};

    std::optional<Clock::time_point> appearAt, returnAt;
    juce::String returnVersion; // empty: the current firmware
    bool stopping = false;

    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (VirtualBootloader)
};
