#pragma once

#include "device/MidiInputPort.h"
#include "device/MidiStreamParser.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Linux only: reads one ALSA rawmidi input ("hw:1,0,2") on a thread of its own,
// between start() and stop(), into a driver buffer of 1 MiB, so that a long
// SysEx answer waits there while the reader is busy instead of being cut; the
// bytes become complete messages of any length (MidiStreamParser).
// Once the device has gone (a read error), the port stays quiet: isGone().
class AlsaRawMidiInput : public MidiInputPort
{
public:
    static constexpr size_t readBufferBytes = 1 << 20;

    // Any thread: null when the device cannot be opened (missing, or busy in another program).
    // `cut` (optional) hears of each SysEx frame that arrived without its end, and
    // `gone` (optional) once of the device going, both on the reading thread.
    static std::unique_ptr<AlsaRawMidiInput> open (const juce::String& deviceName, MidiInputPortCallback& callback,
                                                   std::function<void (size_t bytes)> cut = nullptr,
                                                   std::function<void()> gone = nullptr);
    ~AlsaRawMidiInput() override;

    // The thread that opened the port.
    void start() override;
    void stop() override;

    // Any thread.
    bool isGone() const;

private:
    struct Handle;
    AlsaRawMidiInput (std::unique_ptr<Handle>, MidiInputPortCallback&, std::function<void (size_t)>, std::function<void()>);
    void read();
    void deviceGone();

    std::unique_ptr<Handle> handle;
    MidiInputPortCallback& callback;
    MidiStreamParser parser;
    std::function<void()> onGone;
    std::atomic<bool> stopping { false };
    std::atomic<bool> gone { false };
    std::thread reader;

    JUCE_DECLARE_NON_COPYABLE (AlsaRawMidiInput)
};
