#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

// Items on their way from an input thread to the message thread, bounded in
// number and in bytes: when the message thread falls behind, the oldest make
// room and are counted as dropped, so a device sending without pause can
// neither grow memory nor flood the message queue. The lock is held only to
// add or swap, never to copy or free an item's bytes.
template <typename Item>
class BoundedHandOver
{
public:
    struct Taken
    {
        std::vector<Item> items;  // oldest first
        juce::uint64 dropped = 0; // lost since the previous take, all older than `items`
    };

    BoundedHandOver (int maximumItems, size_t maximumBytes)
        : maxItems (juce::jmax (1, maximumItems)), maxBytes (maximumBytes)
    {
    }

    // Any thread. `prepare` is called with the item under the lock, just
    // before it joins the others (to number items in the order they are kept).
    // True for the first item since the last take: the message thread needs
    // waking then, and only then.
    template <typename Prepare>
    bool push (Item item, size_t bytes, Prepare&& prepare)
    {
        arrived.fetch_add (1, std::memory_order_relaxed);
        std::deque<Entry> leaving; // freed outside the lock

        const std::lock_guard<std::mutex> guard (lock);
        prepare (item);
        waitingBytes += bytes;
        waiting.push_back ({ std::move (item), bytes });

        juce::uint64 dropped = 0;
        while ((int) waiting.size() > maxItems || waitingBytes > maxBytes)
        {
            waitingBytes -= waiting.front().bytes;
            leaving.push_back (std::move (waiting.front()));
            waiting.pop_front();
            ++dropped;
        }

        droppedSinceTake += dropped;
        droppedTotal.fetch_add (dropped, std::memory_order_relaxed);
        return ! std::exchange (wakePending, true);
    }

    bool push (Item item, size_t bytes) { return push (std::move (item), bytes, [] (Item&) {}); }

    // Message thread. Everything pushed since the last take.
    Taken take()
    {
        std::deque<Entry> entries;
        Taken taken;

        {
            const std::lock_guard<std::mutex> guard (lock);
            std::swap (entries, waiting);
            waitingBytes = 0;
            taken.dropped = std::exchange (droppedSinceTake, 0);
            wakePending = false;
        }

        taken.items.reserve (entries.size());
        for (auto& entry : entries)
            taken.items.push_back (std::move (entry.item));

        return taken;
    }

    // Any thread: items pushed and items dropped since construction.
    juce::uint64 getArrived() const noexcept { return arrived.load (std::memory_order_relaxed); }
    juce::uint64 getDropped() const noexcept { return droppedTotal.load (std::memory_order_relaxed); }

private:
    struct Entry
    {
        Item item;
        size_t bytes;
    };

    const int maxItems;
    const size_t maxBytes;

    std::mutex lock;
    std::deque<Entry> waiting;          // guarded by lock
    size_t waitingBytes = 0;            // guarded by lock
    juce::uint64 droppedSinceTake = 0;  // guarded by lock
    bool wakePending = false;           // guarded by lock

    std::atomic<juce::uint64> arrived { 0 }, droppedTotal { 0 };

    JUCE_DECLARE_NON_COPYABLE (BoundedHandOver)
};
