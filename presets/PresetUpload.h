#pragma once

#include "device/Midi.h"

#include <functional>
#include <memory>
#include <optional>

// One upload of a preset to the controller, apart from any window: sends the
// text in one message on a thread of its own, waits for the device's Ack or
// Nack (its place in the link's AnswerQueue) while it shows the progress (the bytes the output has sent, when it
// says so; otherwise estimated at 81000 bytes per second, a step every poll),
// and after "Ack" asks for the preset and the memory report, one poll apart.
// Its owner polls it every pollIntervalMs.
//
// Nothing here ever waits: a send that the port does not take holds up only its
// own thread, and Cancel ends the upload at once (see isSendUnfinished). A
// cancelled upload, or one that is gone, leaves its place in the queue, so its
// late answer reaches nobody, not the next upload.
//
// Everything is called on the message thread.
class PresetUpload
{
public:
    static constexpr int assumedBytesPerSecond = 81000;
    static constexpr int pollIntervalMs = 100;

    enum class Outcome
    {
        running,
        acknowledged,
        refused,
        cancelled,
        notConnected,   // the control output was closed at the start or went meanwhile
        answerLost,     // an answer around this one was lost: whether the controller took it is unknown
    };

    PresetUpload (Midi& midi, const juce::String& text);
    // An upload still running ends as cancelled; its answer reaches nobody.
    ~PresetUpload();

    // Starts the send and shows a busy bar.
    void start();

    // One step of the wait: a new estimate, or the next follow-up request.
    void poll();

    // Cancel: the upload ends now. An "Ack" that came before still counts, and
    // its follow-up requests go out at once.
    void cancel();

    // The device's answer to this upload, from the AnswerQueue.
    void receiveAnswer (AnswerQueue::Answer answer);

    Outcome getOutcome() const noexcept  { return outcome; }
    bool isOver() const noexcept         { return outcome != Outcome::running; }

    // Outside 0 to 1: busy without a level.
    double getProgress() const noexcept  { return progress; }

    // Started but not yet taken whole by the port: after Cancel this means the
    // output is stuck behind it.
    bool isSendUnfinished() const;

    // Called once, when the upload ends by itself (not on cancel() or destruction).
    std::function<void()> onEnd;

    juce::int64 getPayloadBytes() const noexcept { return payloadBytes; }

    // The progress estimate after one more poll, for a payload of
    // `quotient` = bytes / 81000 (remainder dropped).
    static double nextEstimate (double estimate, juce::int64 quotient);

    // The share of the upload's bytes that the control output has sent, the
    // upload having been queued between `before` and `after`.
    static double sentFraction (MidiOutputPort::Progress sentSoFar, juce::int64 before, juce::int64 after);

private:
    void stopWaiting();
    void end (Outcome result);
    void sendFollowUp();
    bool outputReportsBytes();

    Midi& midi;
    const juce::String text;
    const juce::int64 payloadBytes;
    std::shared_ptr<const BackgroundSend> send;
    Outcome outcome = Outcome::running;
    bool started = false;
    bool answered = false;
    std::optional<AnswerQueue::Ticket> waitingFor;
    int followUpsSent = 0;  // after the Ack: 0, 1 (preset asked), 2 (memory asked)
    double estimate = 0.0;
    double progress = -1.0;
    // Where the upload lies in the control output's count of queued bytes; the
    // end is known once the send has been handed over (-1 before, 0 for an
    // output that does not count).
    juce::int64 queuedBefore = 0;
    juce::int64 queuedAfter = -1;

    JUCE_DECLARE_NON_COPYABLE (PresetUpload)
};
