#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

// Turns a MIDI byte stream, as a raw port reads it in pieces of any size, into
// complete messages: SysEx of any length, running status, real-time bytes
// anywhere (also inside a SysEx). A SysEx cut by another status byte is
// dropped, as a device drops it; stray data bytes are ignored.
// One thread at a time.
class MidiStreamParser
{
public:
    using Handler = std::function<void (const juce::MidiMessage&)>;

    explicit MidiStreamParser (Handler handler);

    void push (const juce::uint8* data, size_t size);

    // Called with the bytes of each SysEx that another status byte cut short.
    std::function<void (size_t bytes)> onCutSysEx;

    // Forgets a message that was under way, as after a reconnection.
    void reset();

    // The stream has ended: a SysEx still open is reported as cut.
    void finish();

private:
    static int lengthOf (juce::uint8 status);
    void emit (const juce::uint8* data, size_t size);
    void dropSysEx();

    Handler handler;
    std::vector<juce::uint8> sysEx;
    bool inSysEx = false;
    juce::uint8 message[3] {};
    int have = 0, needed = 0;
    juce::uint8 runningStatus = 0;
};
