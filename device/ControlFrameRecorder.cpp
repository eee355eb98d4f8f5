#include "device/ControlFrameRecorder.h"

#include <limits>
#include <utility>

ControlFrameRecorder::ControlFrameRecorder (int maximumFrames, size_t maximumBytes)
    : maxFrames (juce::jmax (1, maximumFrames)), maxBytes (juce::jmax (maxStoredBytes, maximumBytes))
{
}

AnswerQueue::Tag ControlFrameRecorder::record (bool fromController, juce::uint32 elapsedMs,
                                               const juce::uint8* data, size_t size, bool& wake)
{
    if (data == nullptr)
        size = 0;

    // Copied before taking the lock, so the message thread never waits for an allocation.
    Frame frame;
    frame.elapsedMs = elapsedMs;
    frame.fromController = fromController;
    frame.size = (juce::uint32) juce::jmin (size, (size_t) std::numeric_limits<juce::uint32>::max());
    frame.bytes.assign (data, data + juce::jmin (size, maxStoredBytes));
    recorded.fetch_add (1, std::memory_order_relaxed);

    std::deque<Frame> leaving; // freed outside the lock
    AnswerQueue::Tag tag = 0;

    {
        const std::lock_guard<std::mutex> guard (lock);
        tag = frame.tag = nextTag++;
        waitingBytes += frame.bytes.size();
        waiting.push_back (std::move (frame));

        juce::uint64 dropped = 0;
        while ((int) waiting.size() > maxFrames || waitingBytes > maxBytes)
        {
            waitingBytes -= waiting.front().bytes.size();
            leaving.push_back (std::move (waiting.front()));
            waiting.pop_front();
            ++dropped;
        }

        droppedSinceTake += dropped;
        droppedTotal.fetch_add (dropped, std::memory_order_relaxed);
        wake = ! std::exchange (wakePending, true);
    }

    return tag;
}

void ControlFrameRecorder::settled (const AnswerQueue::Settlement& settlement, bool& wake)
{
    const std::lock_guard<std::mutex> guard (lock);

    // Requests come at the rate the app asks; this only guards against a runaway.
    if ((int) settlements.size() >= maxSettlements)
        settlements.pop_front();

    settlements.push_back (settlement);
    wake = ! std::exchange (wakePending, true);
}

ControlFrameRecorder::Taken ControlFrameRecorder::take()
{
    std::deque<Frame> frames;
    std::deque<AnswerQueue::Settlement> made;
    Taken taken;

    {
        const std::lock_guard<std::mutex> guard (lock);
        std::swap (frames, waiting);
        std::swap (made, settlements);
        waitingBytes = 0;
        taken.dropped = std::exchange (droppedSinceTake, 0);
        wakePending = false;
    }

    taken.frames.reserve (frames.size());
    for (auto& frame : frames)
        taken.frames.push_back (std::move (frame));

    taken.settlements.assign (made.begin(), made.end());
    return taken;
}
