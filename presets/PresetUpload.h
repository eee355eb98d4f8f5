#pragma once

#include "device/Midi.h"

#include <atomic>

// One upload of a preset to the controller, apart from any window: sends the
// text in one message, waits for the device's "Ack" or "Nack" while it
// shows the progress (the bytes the output has sent, when it says so;
// otherwise estimated at 81000 bytes per second, a step every 100 ms), and
// after "Ack" asks for the preset and the memory report, 100 ms apart.
//
// It listens to the link's broadcasts exactly while it exists, so an answer
// that comes after it is gone reaches nobody.
class PresetUpload : private juce::ActionListener
{
public:
    static constexpr int assumedBytesPerSecond = 81000;
    static constexpr int pollIntervalMs = 100;
    static constexpr int followUpPauseMs = 100;

    enum class Outcome { acknowledged, refused, cancelled };

    // What runs the sequence provides: the progress display, the user's Cancel,
    // and waiting. Called on the thread that calls run().
    class Host
    {
    public:
        virtual ~Host() = default;
        // Outside 0 to 1: busy without a level.
        virtual void showProgress (double progress) = 0;
        virtual bool stopRequested() = 0;
        virtual void pause (int milliseconds) = 0;
    };

    // Message thread: registers with the link's broadcaster.
    PresetUpload (Midi& midi, const juce::String& text);
    // Message thread: unregisters.
    ~PresetUpload() override;

    // The upload worker: the whole sequence; returns when it has ended.
    Outcome run (Host& host);

    // Message thread: the device's answer. Only the first one counts; the
    // sequence reads it from the worker.
    void receiveAnswer (const juce::String& message);

    juce::int64 getPayloadBytes() const noexcept { return payloadBytes; }

    // The progress estimate after one more poll, for a payload of
    // `quotient` = bytes / 81000 (remainder dropped).
    static double nextEstimate (double estimate, juce::int64 quotient);

    // The share of the upload's bytes that the control output has sent, the
    // upload having been queued between `queuedBefore` and `queuedAfter`.
    static double sentFraction (MidiOutputPort::Progress progress, juce::int64 queuedBefore, juce::int64 queuedAfter);

private:
    void actionListenerCallback (const juce::String& message) override;

    Midi& midi;
    const juce::String text;
    const juce::int64 payloadBytes;
    juce::String answer;               // written once, before `answered`
    std::atomic<bool> answered { false };

    JUCE_DECLARE_NON_COPYABLE (PresetUpload)
};
