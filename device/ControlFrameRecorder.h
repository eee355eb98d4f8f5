#pragma once

#include "device/AnswerQueue.h"
#include "device/BoundedHandOver.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <mutex>
#include <vector>

// The control port's traffic in both directions, on its way to the control
// monitor: every frame the link sends or receives, and what the AnswerQueue
// made of each request. Bounded like the log lines: when the message thread
// falls behind (a controller logging at full USB speed), the oldest frames
// make room and are counted as dropped. Each frame keeps its first
// maxStoredBytes bytes and its whole size.
class ControlFrameRecorder
{
public:
    static constexpr int defaultMaxFrames = 2000;
    static constexpr size_t defaultMaxBytes = 1024 * 1024;
    static constexpr size_t maxStoredBytes = 64 * 1024;
    static constexpr int maxSettlements = 4096;

    struct Frame
    {
        AnswerQueue::Tag tag = 0;          // 1, 2, 3... in the order recorded
        juce::uint32 elapsedMs = 0;        // since the link was created
        bool fromController = false;
        juce::uint32 size = 0;             // the whole frame's bytes, 0xF0 to 0xF7
        std::vector<juce::uint8> bytes;    // its first maxStoredBytes bytes
    };

    struct Taken
    {
        std::vector<Frame> frames;                          // oldest first
        std::vector<AnswerQueue::Settlement> settlements;   // in the order made, after the frames they name
        juce::uint64 dropped = 0;                           // frames lost since the previous take, all older than `frames`
    };

    explicit ControlFrameRecorder (int maxFrames = defaultMaxFrames, size_t maxBytes = defaultMaxBytes);

    // Any thread (the MIDI input thread for received frames, the sender's
    // thread for sent ones). The frame's tag; `wake` is set for the first
    // record since the last take: the message thread needs waking then only.
    AnswerQueue::Tag record (bool fromController, juce::uint32 elapsedMs, const juce::uint8* data, size_t size, bool& wake);

    // Message thread: what the AnswerQueue made of a request. Same wake rule.
    void settled (const AnswerQueue::Settlement& settlement, bool& wake);

    // Message thread. Everything recorded since the last take.
    Taken take();

    // Any thread: frames recorded and frames dropped since construction.
    juce::uint64 getRecorded() const noexcept { return frames.getArrived(); }
    juce::uint64 getDropped() const noexcept  { return frames.getDropped(); }

private:
    BoundedHandOver<Frame> frames;
    AnswerQueue::Tag nextTag = 1; // guarded by the hand-over's lock (see record)

    std::mutex settlementLock;
    std::deque<AnswerQueue::Settlement> settlements; // guarded by settlementLock
    bool settlementWakePending = false;              // guarded by settlementLock

    JUCE_DECLARE_NON_COPYABLE (ControlFrameRecorder)
};
