/*
 * Fills a MusicalMessageBuffer from the MIDI input thread and, paced by PacedDelivery, hands each
 * taken batch to the consumer on the message thread.
 */
#include "device/MusicalBatchDelivery.h"

MusicalBatchDelivery::MusicalBatchDelivery (Consumer consumerToUse, size_t capacityBytesPerBatch)
    : buffer (capacityBytesPerBatch), consumer (std::move (consumerToUse))
{
}

MusicalBatchDelivery::~MusicalBatchDelivery()
{
    // Stops wake-ups before buffer is destroyed, so handOver never reads it afterwards.
    stopDeliveries();
}

void MusicalBatchDelivery::push (int port, juce::uint32 elapsedMs, const juce::uint8* data, int size) noexcept
{
    if (buffer.push (port, elapsedMs, data, size))
        wake();
}

void MusicalBatchDelivery::handOver()
{
    const auto& batch = buffer.take();

    // Skips a batch with neither messages nor drops, and every batch while no consumer is set.
    if ((! batch.isEmpty() || batch.getDropped() > 0) && consumer)
        consumer (batch);
}
