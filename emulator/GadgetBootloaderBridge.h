#pragma once

#include "emulator/ControllerSocket.h"
#include "emulator/HidReportAssembler.h"
#include "emulator/VirtualBootloader.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Linux only: the virtual controller's restart into its bootloader made real on
// a USB gadget. Where the controller is plugged in, the gadget is its MIDI
// device; when it restarts into update mode the switch command turns the
// gadget into the bootloader's HID device (16c0:0478), and this reads the
// host's output reports from the gadget's /dev/hidg0 into the VirtualBootloader.
// The bootloader's restart turns the gadget back.
//
// A report the bootloader refuses cannot fail the host's write that carried it:
// the gadget has taken every packet of it before the record can be checked. So
// it takes nothing for a while, longer than the host's 5 s USB time-out, as a
// device that stalls: the host's next write fails. Then it drops what it took
// meanwhile and starts a new transfer. An unplug (the gadget unbound) also
// ends the transfer.
class GadgetBootloaderBridge : public ControllerSocket
{
public:
    struct Options
    {
        juce::String hidDevice { "/dev/hidg0" };
        juce::File udcFile;                  // the gadget's UDC attribute: empty while unbound
        juce::StringArray switchCommand;     // run with "bootloader" or "controller" added
        int refusalMilliseconds = 6000;
        std::function<void (const juce::String&)> trace; // any thread
    };

    GadgetBootloaderBridge (VirtualBootloader& bootloader, Options options);
    ~GadgetBootloaderBridge() override;

    // Any thread; the switch happens on the bridge's own thread.
    void plugIn (VirtualController& controller) override;
    void unplug() override;

private:
    static constexpr int pollMilliseconds = 100;
    enum class Mode { controller, bootloader };

    void run();
    void serve();                     // one round in bootloader mode
    void switchTo (Mode mode);
    void refuse (const juce::String& error);
    void closeDevice();
    bool waitFor (int milliseconds);  // false when stopping or a switch is wanted
    void trace (const juce::String& line) const;

    VirtualBootloader& bootloader;
    const Options options;

    std::mutex lock;
    std::condition_variable wake;
    Mode wanted = Mode::controller;
    Mode current = Mode::controller;
    bool stopping = false;

    int fd = -1;
    std::unique_ptr<hid::HidDevice> device;
    HidReportAssembler assembler;
    int reportsTaken = 0;

    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (GadgetBootloaderBridge)
};
