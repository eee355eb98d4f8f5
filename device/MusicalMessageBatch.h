#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Musical messages in arrival order, held in one fixed block of memory: adding
// never allocates, and when the block is full the oldest messages make room and
// are counted as dropped. Not thread-safe by itself; MusicalMessageBuffer guards
// it while the input thread fills it.
class MusicalMessageBatch
{
public:
    // Longer messages (SysEx) keep only their first bytes; their full size is kept.
    static constexpr int maxStoredBytes = 256;

    struct Message
    {
        juce::uint32 elapsedMs;  // arrival, in milliseconds since the link was created
        int port;                // 0 or 1
        const juce::uint8* data; // the stored bytes, valid during the visit only
        int storedSize;
        int size;                // as received

        bool isTruncated() const noexcept { return storedSize < size; }
    };

    // At least room for a few of the longest stored messages.
    explicit MusicalMessageBatch (size_t capacityBytes);

    // Any thread, with the batch guarded. Messages of no bytes are ignored.
    void add (int port, juce::uint32 elapsedMs, const juce::uint8* data, int size) noexcept;
    void clear() noexcept;

    int size() const noexcept               { return count; }
    bool isEmpty() const noexcept           { return count == 0; }
    juce::uint64 getDropped() const noexcept { return dropped; }
    size_t getCapacityBytes() const noexcept { return storage.size(); }

    // The newest `limit` messages (all of them when there are fewer), oldest first.
    void visitNewest (int limit, const std::function<void (const Message&)>& visit) const;

private:
    static constexpr size_t headerBytes = 12;

    struct Header
    {
        juce::uint32 elapsedMs;
        juce::uint32 size;
        juce::uint16 storedSize;
        juce::uint8 port;
        juce::uint8 unused;
    };
    static_assert (sizeof (Header) == headerBytes);

    void write (size_t position, const void* source, size_t numBytes) noexcept;
    void read (size_t position, void* target, size_t numBytes) const noexcept;
    void dropOldest() noexcept;

    std::vector<juce::uint8> storage;
    size_t head = 0; // offset of the oldest message
    size_t used = 0;
    int count = 0;
    juce::uint64 dropped = 0;
};
