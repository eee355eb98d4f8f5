/*
 * Wraps a LogLineBuffer in PacedDelivery: push wakes the message thread only for a batch's first
 * line, and handOver passes on only batches holding lines or drops.
 */
#include "device/LogLineDelivery.h"

LogLineDelivery::LogLineDelivery (Consumer consumerToUse, int maxLines, size_t maxBytes)
    : buffer (maxLines, maxBytes), consumer (std::move (consumerToUse))
{
}

LogLineDelivery::~LogLineDelivery()
{
    stopDeliveries();
}

void LogLineDelivery::push (juce::uint32 elapsedMs, const juce::uint8* data, int size)
{
    if (buffer.push (elapsedMs, data, size))
        wake();
}

void LogLineDelivery::handOver()
{
    auto taken = buffer.take();

    if ((! taken.lines.empty() || taken.dropped > 0) && consumer)
        consumer (taken);
}
