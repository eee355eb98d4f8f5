#pragma once

#include "device/LogLineBuffer.h"

#include <juce_events/juce_events.h>

#include <functional>

// Brings the controller's log lines to the message thread in batches, at most
// about 60 a second, and only while lines arrive. The pause is counted from the
// end of the previous delivery, so however long drawing a batch takes, the
// message thread always gets time for the window in between.
class LogLineDelivery : private juce::AsyncUpdater,
                        private juce::Timer
{
public:
    static constexpr int minimumGapMs = 17;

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

    // Message thread: hands over what is waiting now, without waiting for the pace.
    void deliverNow();

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;

    LogLineBuffer buffer;
    Consumer consumer;
    juce::uint32 lastDeliveryEnd = 0;
    bool delivered = false;
};
