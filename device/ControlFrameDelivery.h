#pragma once

#include "device/ControlFrameRecorder.h"
#include "device/PacedDelivery.h"

#include <functional>

// Brings the control port's recorded traffic to the message thread in paced
// batches (see PacedDelivery, ControlFrameRecorder).
class ControlFrameDelivery : public PacedDelivery
{
public:
    // Called on the message thread with each batch that holds anything.
    using Consumer = std::function<void (ControlFrameRecorder::Taken&)>;

    // Message thread.
    explicit ControlFrameDelivery (Consumer consumer, int maxFrames = ControlFrameRecorder::defaultMaxFrames,
                                   size_t maxBytes = ControlFrameRecorder::defaultMaxBytes);
    ~ControlFrameDelivery() override;

    // Any thread: a frame sent or received; its tag.
    AnswerQueue::Tag record (bool fromController, juce::uint32 elapsedMs, const juce::uint8* data, size_t size);

    // Message thread: what the AnswerQueue made of a request.
    void settled (const AnswerQueue::Settlement& settlement);

    // Any thread.
    juce::uint64 getRecorded() const noexcept { return recorder.getRecorded(); }
    juce::uint64 getDropped() const noexcept  { return recorder.getDropped(); }

private:
    void handOver() override;

    ControlFrameRecorder recorder;
    Consumer consumer;
};
