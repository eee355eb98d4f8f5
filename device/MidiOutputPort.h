#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// One opened MIDI output of the platform layer.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    // Any thread. A port may only queue the message and send it later from a
    // thread of its own; messages still leave in the order of the calls.
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

    // How far a port that sends later has got: the bytes of all messages handed
    // to it since it opened, and of those the bytes that have left. A port that
    // sends within sendMessageNow reports nothing (both stay 0).
    struct Progress
    {
        juce::int64 queued = 0;
        juce::int64 sent = 0;
    };

    // Any thread.
    virtual Progress getProgress() const { return {}; }

    // Any thread: stops the SysEx messages that were queued between the two
    // Progress::queued values `from` and `to`: one under way ends early, its
    // frame closed so that the receiver discards it; those not begun are
    // dropped. Everything else still goes. Nothing for a port that sends within
    // sendMessageNow.
    virtual void stopSysEx (juce::int64 from, juce::int64 to) { juce::ignoreUnused (from, to); }
};
