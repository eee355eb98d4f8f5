#include "device/PacedDelivery.h"

PacedDelivery::~PacedDelivery()
{
    stopDeliveries();
}

void PacedDelivery::stopDeliveries()
{
    cancelPendingUpdate();
    stopTimer();
}

juce::uint32 PacedDelivery::sinceLastDelivery() const
{
    return juce::Time::getMillisecondCounter() - lastDeliveryEnd;
}

void PacedDelivery::handleAsyncUpdate()
{
    const auto sinceLast = sinceLastDelivery();

    if (! delivered || sinceLast >= (juce::uint32) minimumGapMs)
        deliverNow();
    else if (! isTimerRunning())
        startTimer (minimumGapMs - (int) sinceLast);
}

void PacedDelivery::timerCallback()
{
    // A timer started just after a long callback can fire early (JUCE counts it
    // down by time that passed before it was started): wait out the rest.
    const auto sinceLast = sinceLastDelivery();

    if (sinceLast < (juce::uint32) minimumGapMs)
    {
        startTimer (minimumGapMs - (int) sinceLast);
        return;
    }

    deliverNow();
}

void PacedDelivery::deliverNow()
{
    stopTimer();
    delivered = true;
    handOver();

    // Stamped after the hand-over: a slow batch must not make the next one due at once.
    lastDeliveryEnd = juce::Time::getMillisecondCounter();
}
