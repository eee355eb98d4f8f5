#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class MidiInputPort;

// Receives the complete messages of an open input, on that input's own thread.
class MidiInputPortCallback
{
public:
    virtual ~MidiInputPortCallback() = default;
    virtual void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) = 0;

    // A SysEx longer than the input takes (MidiStreamParser::maxSysExBytes)
    // arrived and was dropped; `bytes` is its whole length.
    virtual void handleOversizedSysEx (MidiInputPort* source, size_t bytes) { juce::ignoreUnused (source, bytes); }
};

// One opened MIDI input of the platform layer. Messages reach the callback only
// between start() and stop(); once stop() or the destructor has returned, no
// callback is running or will run.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};
