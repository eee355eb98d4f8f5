/*
 * Frames and settlements go to the recorder, which reports whether the message thread needs
 * waking. wake() is called only then, so a burst costs a single wake-up, and handOver passes each
 * batch it takes to the consumer.
 */
#include "device/ControlFrameDelivery.h"

ControlFrameDelivery::ControlFrameDelivery (Consumer consumerToUse, int maxFrames, size_t maxBytes)
    : recorder (maxFrames, maxBytes), consumer (std::move (consumerToUse))
{
}

ControlFrameDelivery::~ControlFrameDelivery()
{
    stopDeliveries();
}

AnswerQueue::Tag ControlFrameDelivery::record (bool fromController, juce::uint32 elapsedMs, const juce::uint8* data, size_t size)
{
    bool wakeNow = false;
    const auto tag = recorder.record (fromController, elapsedMs, data, size, wakeNow);
    if (wakeNow)
        wake();
    return tag;
}

void ControlFrameDelivery::settled (const AnswerQueue::Settlement& settlement)
{
    bool wakeNow = false;
    recorder.settled (settlement, wakeNow);
    if (wakeNow)
        wake();
}

void ControlFrameDelivery::handOver()
{
    auto taken = recorder.take();

    // A batch holding only a drop count still goes out, so the consumer learns of the frames it
    // lost.
    if ((! taken.frames.empty() || ! taken.settlements.empty() || taken.dropped > 0) && consumer)
        consumer (taken);
}
