#include "device/LogLineDelivery.h"

LogLineDelivery::LogLineDelivery (Consumer consumerToUse, int maxLines, size_t maxBytes)
    : buffer (maxLines, maxBytes), consumer (std::move (consumerToUse))
{
}

LogLineDelivery::~LogLineDelivery()
{
    cancelPendingUpdate();
    stopTimer();
}

void LogLineDelivery::push (juce::uint32 elapsedMs, const juce::uint8* data, int size)
{
    if (buffer.push (elapsedMs, data, size))
        triggerAsyncUpdate();
}

void LogLineDelivery::handleAsyncUpdate()
{
    const auto sinceLast = juce::Time::getMillisecondCounter() - lastDeliveryEnd;

    if (! delivered || sinceLast >= (juce::uint32) minimumGapMs)
        deliverNow();
    else if (! isTimerRunning())
        startTimer (minimumGapMs - (int) sinceLast);
}

void LogLineDelivery::timerCallback()
{
    // A timer started just after a long callback can fire early (JUCE counts it
    // down by time that passed before it was started): wait out the rest.
    const auto sinceLast = juce::Time::getMillisecondCounter() - lastDeliveryEnd;

    if (sinceLast < (juce::uint32) minimumGapMs)
    {
        startTimer (minimumGapMs - (int) sinceLast);
        return;
    }

    deliverNow();
}

void LogLineDelivery::deliverNow()
{
    stopTimer();
    auto taken = buffer.take();

    if ((! taken.lines.empty() || taken.dropped > 0) && consumer)
        consumer (taken);

    lastDeliveryEnd = juce::Time::getMillisecondCounter();
    delivered = true;
}
