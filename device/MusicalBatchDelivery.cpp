#include "device/MusicalBatchDelivery.h"

MusicalBatchDelivery::MusicalBatchDelivery (Consumer consumerToUse, size_t capacityBytesPerBatch)
    : buffer (capacityBytesPerBatch), consumer (std::move (consumerToUse))
{
}

MusicalBatchDelivery::~MusicalBatchDelivery()
{
    cancelPendingUpdate();
    stopTimer();
}

void MusicalBatchDelivery::push (int port, juce::uint32 elapsedMs, const juce::uint8* data, int size) noexcept
{
    if (buffer.push (port, elapsedMs, data, size))
        triggerAsyncUpdate();
}

void MusicalBatchDelivery::handleAsyncUpdate()
{
    const auto sinceLast = juce::Time::getMillisecondCounter() - lastDelivery;

    if (! delivered || sinceLast >= (juce::uint32) minimumIntervalMs)
        deliverNow();
    else if (! isTimerRunning())
        startTimer (minimumIntervalMs - (int) sinceLast);
}

void MusicalBatchDelivery::timerCallback()
{
    // A timer started just after a long callback can fire early (JUCE counts it
    // down by time that passed before it was started): wait out the rest.
    const auto sinceLast = juce::Time::getMillisecondCounter() - lastDelivery;

    if (sinceLast < (juce::uint32) minimumIntervalMs)
    {
        startTimer (minimumIntervalMs - (int) sinceLast);
        return;
    }

    stopTimer();
    deliverNow();
}

void MusicalBatchDelivery::deliverNow()
{
    stopTimer();
    delivered = true;

    const auto& batch = buffer.take();

    if ((! batch.isEmpty() || batch.getDropped() > 0) && consumer)
        consumer (batch);

    // Stamped after the consumer: a slow batch must not make the next one due at once.
    lastDelivery = juce::Time::getMillisecondCounter();
}
