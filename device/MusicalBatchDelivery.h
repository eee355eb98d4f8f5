#pragma once

#include "device/MusicalMessageBuffer.h"
#include "device/PacedDelivery.h"

#include <functional>

// Brings the musical messages to the message thread in paced batches (see
// PacedDelivery).
class MusicalBatchDelivery : public PacedDelivery
{
public:
    // Called on the message thread with each batch that holds messages or drops.
    using Consumer = std::function<void (const MusicalMessageBatch&)>;

    // Message thread.
    explicit MusicalBatchDelivery (Consumer consumer, size_t capacityBytesPerBatch = MusicalMessageBuffer::defaultCapacityBytes);
    ~MusicalBatchDelivery() override;

    // MIDI input thread: no allocation, and a wake-up only for the first message of a batch.
    void push (int port, juce::uint32 elapsedMs, const juce::uint8* data, int size) noexcept;

    // Any thread.
    MusicalTrafficCounts getCounts() const noexcept { return buffer.getCounts(); }

private:
    void handOver() override;

    MusicalMessageBuffer buffer;
    Consumer consumer;
};
