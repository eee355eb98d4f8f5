#include "device/ControlFrameRecorder.h"

#include <limits>
#include <utility>

ControlFrameRecorder::ControlFrameRecorder (int maximumFrames, size_t maximumBytes)
    : frames (maximumFrames, juce::jmax (maxStoredBytes, maximumBytes))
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
    const auto bytes = frame.bytes.size();

    // Numbered under the lock: tags grow in the order the frames are kept.
    AnswerQueue::Tag tag = 0;
    wake = frames.push (std::move (frame), bytes, [this, &tag] (Frame& kept) { tag = kept.tag = nextTag++; });
    return tag;
}

void ControlFrameRecorder::settled (const AnswerQueue::Settlement& settlement, bool& wake)
{
    const std::lock_guard<std::mutex> guard (settlementLock);

    // Requests come at the rate the app asks; this only guards against a runaway.
    if ((int) settlements.size() >= maxSettlements)
        settlements.pop_front();

    settlements.push_back (settlement);
    wake = ! std::exchange (settlementWakePending, true);
}

ControlFrameRecorder::Taken ControlFrameRecorder::take()
{
    Taken taken;

    // Pairings first: every frame one names was recorded before it was made,
    // so it comes in this batch or came in an earlier one.
    {
        const std::lock_guard<std::mutex> guard (settlementLock);
        taken.settlements.assign (settlements.begin(), settlements.end());
        settlements.clear();
        settlementWakePending = false;
    }

    auto kept = frames.take();
    taken.frames = std::move (kept.items);
    taken.dropped = kept.dropped;
    return taken;
}
