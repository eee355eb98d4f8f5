#pragma once

#include "device/LogLineBuffer.h"
#include "device/PacedDelivery.h"

#include <functional>

// Brings the controller's log lines to the message thread in paced batches
// (see PacedDelivery).
class LogLineDelivery : public PacedDelivery
{
public:
    // Called on the message thread with each batch that holds lines or drops.
    using Consumer = std::function<void (LogLineBuffer::Taken&)>;

    // Message thread.
    explicit LogLineDelivery (Consumer consumer, int maxLines = LogLineBuffer::defaultMaxLines,
                              size_t maxBytes = LogLineBuffer::defaultMaxBytes);
    ~LogLineDelivery() override;

    // MIDI input thread: a wake-up only for the first line of a batch.
    void push (juce::uint32 elapsedMs, const juce::uint8* data, int size);

    // Any thread.
    juce::uint64 getArrived() const noexcept { return buffer.getArrived(); }
    juce::uint64 getDropped() const noexcept { return buffer.getDropped(); }

private:
    void handOver() override;

    LogLineBuffer buffer;
    Consumer consumer;
};
