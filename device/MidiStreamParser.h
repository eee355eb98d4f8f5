#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

// Turns a MIDI byte stream, as a raw port reads it in pieces of any size, into
// complete messages: SysEx of any length, running status, real-time bytes
// anywhere (also inside a SysEx). A SysEx cut by another status byte is
// dropped, as a device drops it; stray data bytes are ignored. A SysEx longer
// than maxSysExBytes is dropped too (its bytes beyond the limit are not kept),
// so a device that never ends one cannot take memory without limit.
// One thread at a time.
class MidiStreamParser
{
public:
    using Handler = std::function<void (const juce::MidiMessage&)>;

    // Above the largest document the controller sends (a 1 MiB preset).
    static constexpr size_t maxSysExBytes = 2 * 1024 * 1024;

    explicit MidiStreamParser (Handler handler);

    void push (const juce::uint8* data, size_t size);

    // Called with the bytes of each SysEx that another status byte cut short.
    std::function<void (size_t bytes)> onCutSysEx;

    // Called once a SysEx longer than maxSysExBytes has ended (or was cut), with
    // all its bytes, also those that were not kept; it is not handed on.
    std::function<void (size_t bytes)> onOversizedSysEx;

    // Forgets a message that was under way, as after a reconnection.
    void reset();

    // The stream has ended: a SysEx still open is reported as cut.
    void finish();

    // The bytes of a SysEx begun and not yet ended; 0 when none is under way.
    size_t getSysExBytesUnderWay() const noexcept { return inSysEx ? sysEx.size() + bytesOverLimit : 0; }

private:
    static int lengthOf (juce::uint8 status);
    void emit (const juce::uint8* data, size_t size);
    void dropSysEx();
    void endOversizedSysEx (size_t endBytes);

    Handler handler;
    std::vector<juce::uint8> sysEx;
    bool inSysEx = false;
    size_t bytesOverLimit = 0; // of the SysEx under way, not kept
    juce::uint8 message[3] {};
    int have = 0, needed = 0;
    juce::uint8 runningStatus = 0;
};
