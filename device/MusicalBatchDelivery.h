#pragma once

#include "device/MusicalMessageBuffer.h"

#include <juce_events/juce_events.h>

#include <functional>

// Brings the musical messages to the message thread in batches, at most about
// 60 a second, and only while messages arrive: an idle link wakes nobody.
// The pause is counted from the end of the previous delivery, so however long
// a batch takes to show, the message thread is left free between two batches
// to read the window's events (clicks, close requests).
class MusicalBatchDelivery : private juce::AsyncUpdater,
                             private juce::Timer
{
public:
    // From the end of one delivery to the start of the next.
    static constexpr int minimumIntervalMs = 17;

    // Called on the message thread with each batch that holds messages or drops.
    using Consumer = std::function<void (const MusicalMessageBatch&)>;

    // Message thread.
    explicit MusicalBatchDelivery (Consumer consumer, size_t capacityBytesPerBatch = MusicalMessageBuffer::defaultCapacityBytes);
    ~MusicalBatchDelivery() override;

    // MIDI input thread: no allocation, and a wake-up only for the first message of a batch.
    void push (int port, juce::uint32 elapsedMs, const juce::uint8* data, int size) noexcept;

    // Any thread.
    MusicalTrafficCounts getCounts() const noexcept { return buffer.getCounts(); }

    // Message thread: hands over what is waiting now, without waiting for the pace.
    void deliverNow();

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;

    MusicalMessageBuffer buffer;
    Consumer consumer;
    juce::uint32 lastDelivery = 0;
    bool delivered = false;
};
