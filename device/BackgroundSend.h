#pragma once

#include "device/OutputSender.h"

#include <atomic>
#include <memory>

// One message sent on a thread of its own, so that nobody waits for a port that
// takes it slowly or never takes it. The thread keeps the output and this state
// alive until the port has taken the message, then ends by itself; nothing ever
// stops or kills it, and it touches nothing else.
class BackgroundSend
{
public:
    // Any thread: queues the message in the output's order at once, then sends
    // it on its own thread and returns.
    static std::shared_ptr<const BackgroundSend> start (std::shared_ptr<OutputSender> output, juce::MidiMessage message);

    // Any thread: the port has taken the whole message.
    bool isFinished() const noexcept { return finished.load (std::memory_order_acquire); }

    // Any thread: how many bytes of the message the port has taken so far. A port
    // that does not report parts counts the whole message once it is finished.
    juce::int64 getBytesSent() const noexcept { return isFinished() ? totalBytes : 0; }
    juce::int64 getTotalBytes() const noexcept { return totalBytes; }

    explicit BackgroundSend (juce::int64 bytes) : totalBytes (bytes) {}

private:
    const juce::int64 totalBytes;
    std::atomic<bool> finished { false };

    JUCE_DECLARE_NON_COPYABLE (BackgroundSend)
};
