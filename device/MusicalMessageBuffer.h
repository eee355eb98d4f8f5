#pragma once

#include "device/MusicalMessageBatch.h"

#include <array>
#include <atomic>
#include <mutex>

// What arrived on the two musical ports since the link was created.
struct MusicalTrafficCounts
{
    std::array<juce::uint64, 2> arrived {}; // per port, dropped ones included
    juce::uint64 dropped = 0;               // lost because the buffer was full
};

// The hand-over of musical messages from the MIDI input thread to the message
// thread. The input thread adds to one batch while the message thread reads the
// other; a take swaps them. The lock is held only to copy one message in or to
// swap, so neither side waits for the other's work. Memory is fixed at
// construction; when the message thread falls behind, the oldest messages go.
class MusicalMessageBuffer
{
public:
    static constexpr size_t defaultCapacityBytes = 512 * 1024; // ~35,000 short messages per batch

    explicit MusicalMessageBuffer (size_t capacityBytesPerBatch = defaultCapacityBytes);

    // MIDI input thread. True for the first message since the last take: the
    // message thread needs waking then, and only then.
    bool push (int port, juce::uint32 elapsedMs, const juce::uint8* data, int size) noexcept;

    // Message thread. Everything pushed since the last take, oldest first; valid
    // until the next take.
    const MusicalMessageBatch& take() noexcept;

    // Any thread.
    MusicalTrafficCounts getCounts() const noexcept;

private:
    mutable std::mutex lock;
    MusicalMessageBatch first, second;
    MusicalMessageBatch* filling = &first; // guarded by lock
    MusicalMessageBatch* taken = &second;  // message thread only
    bool wakePending = false;              // guarded by lock

    std::array<std::atomic<juce::uint64>, 2> arrived {};
    std::atomic<juce::uint64> dropped { 0 };
};
