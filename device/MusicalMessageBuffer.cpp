/*
 * Double-buffers two MusicalMessageBatch objects between the input thread and the message thread.
 * push adds into filling under the lock, and take swaps filling with taken. Arrival and drop
 * counts live in atomics, so getCounts needs no lock.
 */
#include "device/MusicalMessageBuffer.h"

MusicalMessageBuffer::MusicalMessageBuffer (size_t capacityBytesPerBatch)
    : first (capacityBytesPerBatch), second (capacityBytesPerBatch)
{
}

bool MusicalMessageBuffer::push (int port, juce::uint32 elapsedMs, const juce::uint8* data, int size) noexcept
{
    if (port < 0 || port > 1 || data == nullptr || size <= 0)
        return false;

    // Counted before the lock and before any drop, so arrived includes messages that are later
    // dropped.
    arrived[(size_t) port].fetch_add (1, std::memory_order_relaxed);

    const std::lock_guard<std::mutex> guard (lock);
    const auto droppedBefore = filling->getDropped();
    filling->add (port, elapsedMs, data, size);
    // The new drops are the rise in the batch's own drop count across this one add.
    dropped.fetch_add (filling->getDropped() - droppedBefore, std::memory_order_relaxed);
    // wakePending stays set until the next take, so only the first push after a take returns true.
    return ! std::exchange (wakePending, true);
}

const MusicalMessageBatch& MusicalMessageBuffer::take() noexcept
{
    // The previous batch has been read by now; it becomes the one to fill.
    taken->clear();

    {
        const std::lock_guard<std::mutex> guard (lock);
        std::swap (filling, taken);
        wakePending = false;
    }

    // push does not touch this batch until the following take swaps it back, and that take clears
    // it first.
    return *taken;
}

MusicalTrafficCounts MusicalMessageBuffer::getCounts() const noexcept
{
    MusicalTrafficCounts counts;
    counts.arrived = { arrived[0].load (std::memory_order_relaxed), arrived[1].load (std::memory_order_relaxed) };
    counts.dropped = dropped.load (std::memory_order_relaxed);
    return counts;
}
