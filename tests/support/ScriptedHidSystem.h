#pragma once

#include "firmware/HidSystem.h"

#include <deque>
#include <vector>

// HID devices whose answers a test scripts: which devices are listed and from
// when, whether opening works, and what each write returns. Every report written
// is kept with the time it was written. Single-threaded, for the sequence tests.
class ScriptedHidSystem : public hid::HidSystem
{
public:
    struct WriteResult
    {
        int result;          // as hid_write: bytes, 0 or -1
        juce::String error;  // the device's text after -1
        int takesMs = 0;     // how far the write moves the clock
    };

    struct Written
    {
        juce::uint32 time;
        juce::String path;
        std::vector<juce::uint8> report;
    };

    explicit ScriptedHidSystem (juce::uint32& clock);

    juce::Array<hid::DeviceInfo> devices;      // listed for the bootloader's identifiers
    juce::uint32 listedFrom = 0;               // not listed before this time
    int listedUntilWrites = -1;                // not listed any more after this many writes; -1 always
    juce::String openError;                    // non-empty: opening fails with it
    std::deque<WriteResult> writeResults;      // then every write succeeds
    bool blockingRefused = false;

    std::vector<Written> written;
    juce::StringArray opened;
    int enumerations = 0;
    int closed = 0;
    int blockingCalls = 0;

    int openDevices() const { return opened.size() - closed; }

    juce::Array<hid::DeviceInfo> enumerate (juce::uint16 vendorId, juce::uint16 productId) override;
    std::unique_ptr<hid::HidDevice> open (const juce::String& path, juce::String& error) override;

    // Called by the devices.
    int write (const juce::String& path, const juce::uint8* data, size_t size, juce::String& error);

private:
    juce::uint32& time;
};
