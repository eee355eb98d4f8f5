#pragma once

#include "device/PacedOutputPort.h"

#include <atomic>
#include <memory>

// Linux only: writes to one ALSA rawmidi output ("hw:1,0,2"). A write waits
// for room in the driver's buffer instead of losing bytes; the buffer is kept
// small, so what the paced port counts as sent is at most that far ahead of
// what has left. The wait ends when the device goes or the port closes.
class AlsaRawMidiOutput : public PacedOutputPort::Link
{
public:
    // Any thread: null when the device cannot be opened (missing, or busy in another program).
    static std::unique_ptr<AlsaRawMidiOutput> open (const juce::String& deviceName);
    ~AlsaRawMidiOutput() override;

    // The paced port's thread. False once the device has gone.
    bool writeMessage (const juce::MidiMessage& message) override;
    bool writeSysExPiece (const juce::uint8* data, int size) override;

    // Any thread: a write waiting for room gives up (the paced port is closing).
    void abort() override;

    // Any thread: why the last write failed, as a negative errno (a poll that
    // reported an error gives -EPIPE); 0 while none has.
    int getError() const noexcept { return error; }

private:
    struct Handle;
    explicit AlsaRawMidiOutput (std::unique_ptr<Handle> handle);
    bool write (const juce::uint8* data, int size);

    std::unique_ptr<Handle> handle;
    std::atomic<bool> aborted { false };
    std::atomic<int> error { 0 };

    JUCE_DECLARE_NON_COPYABLE (AlsaRawMidiOutput)
};
