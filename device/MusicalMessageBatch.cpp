/*
 * Keeps messages in a ring over storage, each as a 12-byte Header followed by at most
 * maxStoredBytes of its data. head marks the oldest record and used the bytes in use, so the next
 * record starts at (head + used) modulo the block size. add makes room by dropping whole records
 * from the head. visitNewest walks the records from head, copying each one out because a record
 * may wrap around the end.
 */
#include "device/MusicalMessageBatch.h"

#include <cstring>

// The block is never smaller than four of the longest records, 4 * (12 + 256) = 1072 bytes, so a
// new record always fits once older ones are dropped.
MusicalMessageBatch::MusicalMessageBatch (size_t capacityBytes)
    : storage (juce::jmax (capacityBytes, 4 * (headerBytes + (size_t) maxStoredBytes)))
{
}

void MusicalMessageBatch::write (size_t position, const void* source, size_t numBytes) noexcept
{
    // Messages wrap around the end of the block.
    const auto first = juce::jmin (numBytes, storage.size() - position);
    // When the bytes fit before the end, the second copy is of zero bytes; otherwise the rest
    // continues at offset 0. A header written 5 bytes before the end puts 5 bytes there and 7 at
    // the start.
    std::memcpy (storage.data() + position, source, first);
    std::memcpy (storage.data(), static_cast<const juce::uint8*> (source) + first, numBytes - first);
}

void MusicalMessageBatch::read (size_t position, void* target, size_t numBytes) const noexcept
{
    const auto first = juce::jmin (numBytes, storage.size() - position);
    std::memcpy (target, storage.data() + position, first);
    std::memcpy (static_cast<juce::uint8*> (target) + first, storage.data(), numBytes - first);
}

// Reads the oldest header to learn its record length, then moves head past it and counts a drop.
// add calls it only while used is above zero, so a record is always there.
void MusicalMessageBatch::dropOldest() noexcept
{
    Header header;
    read (head, &header, headerBytes);
    const auto length = headerBytes + header.storedSize;
    head = (head + length) % storage.size();
    used -= length;
    --count;
    ++dropped;
}

void MusicalMessageBatch::add (int port, juce::uint32 elapsedMs, const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size <= 0)
        return;

    // A 1000-byte SysEx keeps 256 bytes in a 268-byte record, while Header.size still holds 1000.
    const auto stored = juce::jmin (size, maxStoredBytes);
    const auto length = headerBytes + (size_t) stored;

    while (storage.size() - used < length)
        dropOldest();

    const Header header { elapsedMs, (juce::uint32) size, (juce::uint16) stored, (juce::uint8) port, 0 };
    const auto tail = (head + used) % storage.size();
    write (tail, &header, headerBytes);
    write ((tail + headerBytes) % storage.size(), data, (size_t) stored);
    used += length;
    ++count;
}

void MusicalMessageBatch::clear() noexcept
{
    head = 0;
    used = 0;
    count = 0;
    dropped = 0;
}

void MusicalMessageBatch::visitNewest (int limit, const std::function<void (const Message&)>& visit) const
{
    // skip is the number of oldest records passed over: with count 10 and limit 3 it is 7, a
    // negative limit skips all 10, and a limit above count skips none.
    const auto skip = count - juce::jlimit (0, count, limit);
    juce::uint8 bytes[maxStoredBytes];
    auto position = head;

    for (int i = 0; i < count; ++i)
    {
        Header header;
        read (position, &header, headerBytes);
        const auto dataPosition = (position + headerBytes) % storage.size();

        if (i >= skip)
        {
            read (dataPosition, bytes, header.storedSize);
            visit ({ header.elapsedMs, header.port, bytes, header.storedSize, (int) header.size });
        }

        // Every record is walked, skipped ones too, since only each header tells where the next
        // begins.
        position = (dataPosition + header.storedSize) % storage.size();
    }
}
