#pragma once

#include <juce_events/juce_events.h>

// Hands what an input thread has buffered to the message thread in batches, at
// most about 60 a second, and only while something arrives: an idle link wakes
// nobody. The pause is counted from the end of the previous delivery, so
// however long a batch takes to show, the message thread is left free between
// two batches to read the window's events (clicks, close requests).
class PacedDelivery : private juce::AsyncUpdater,
                      private juce::Timer
{
public:
    // From the end of one delivery to the start of the next.
    static constexpr int minimumGapMs = 17;

    // Message thread.
    PacedDelivery() = default;
    ~PacedDelivery() override;

    // Message thread: hands over what is waiting now, without waiting for the pace.
    void deliverNow();

protected:
    // Any thread, usually the input thread: something arrived for the next batch.
    void wake() { triggerAsyncUpdate(); }

    // Message thread: stops every wake-up, before the buffer that handOver reads goes.
    void stopDeliveries();

    // Message thread: takes the buffered batch and hands it on.
    virtual void handOver() = 0;

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;
    juce::uint32 sinceLastDelivery() const;

    juce::uint32 lastDeliveryEnd = 0;
    bool delivered = false;

    JUCE_DECLARE_NON_COPYABLE (PacedDelivery)
};
