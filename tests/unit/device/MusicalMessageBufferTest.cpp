/*
 * Checks MusicalMessageBatch, a fixed-size block of headers and message bytes that drops its
 * oldest entries when full. It also checks MusicalMessageBuffer, which collects pushes into a
 * batch and hands it over with take. visitNewest walks the last entries oldest first, and the
 * helper turns each visit into a copy of its fields. On the buffer side, push returns true only
 * for the first push after a take, which is when the consumer needs waking. Arrivals are counted
 * per port 0 and 1, and drops are counted both in the buffer and in the batch.
 */
#include "device/MusicalMessageBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // bytes holds only what the batch stored, which can be fewer than size, the message's full
    // original length.
    struct Seen
    {
        juce::uint32 elapsedMs;
        int port;
        std::vector<juce::uint8> bytes;
        int size;
    };

    std::vector<Seen> newest (const MusicalMessageBatch& batch, int limit)
    {
        std::vector<Seen> seen;
        // Copies the stored bytes at once, since the visitor is handed a pointer into the batch's
        // block.
        batch.visitNewest (limit, [&] (const MusicalMessageBatch::Message& m)
        {
            seen.push_back ({ m.elapsedMs, m.port, { m.data, m.data + m.storedSize }, m.size });
        });
        return seen;
    }

    void addNote (MusicalMessageBatch& batch, juce::uint32 time, int port = 0)
    {
        // The note number is time % 128, so each note's bytes can be matched to the time it was
        // added with.
        const juce::uint8 note[] = { 0x90, (juce::uint8) (time % 128), 100 };
        batch.add (port, time, note, 3);
    }

    TEST (MusicalMessageBatch, KeepsOrderTimesPortsAndBytes)
    {
        MusicalMessageBatch batch (4096);
        const juce::uint8 clock[] = { 0xF8 };
        const juce::uint8 sysex[] = { 0xF0, 0x7D, 0x01, 0x02, 0xF7 };
        addNote (batch, 10, 0);
        batch.add (1, 11, clock, 1);
        batch.add (1, 12, sysex, 5);

        const auto seen = newest (batch, 100);
        ASSERT_EQ (seen.size(), 3u);
        EXPECT_EQ (seen[0].elapsedMs, 10u);
        EXPECT_EQ (seen[0].port, 0);
        EXPECT_EQ (seen[0].bytes, (std::vector<juce::uint8> { 0x90, 10, 100 }));
        EXPECT_EQ (seen[1].bytes, (std::vector<juce::uint8> { 0xF8 }));
        EXPECT_EQ (seen[1].port, 1);
        EXPECT_EQ (seen[2].bytes, (std::vector<juce::uint8> (sysex, sysex + 5)));
        EXPECT_EQ (batch.getDropped(), 0u);
    }

    TEST (MusicalMessageBatch, VisitsOnlyTheNewestOldestFirst)
    {
        struct Case { int added; int limit; int firstSeen; int seenCount; };
        // Each row is: messages added, visit limit, time of the first one seen, and count seen.
        // For example, times 0 to 9 with limit 3 show 7, 8 and 9.
        const Case cases[] = {
            { 10, 3, 7, 3 },
            { 10, 10, 0, 10 },
            { 10, 50, 0, 10 },
            { 10, 0, 0, 0 },
            { 0, 5, 0, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.added) + " added, limit " + juce::String (c.limit));
            MusicalMessageBatch batch (4096);
            for (int i = 0; i < c.added; ++i)
                addNote (batch, (juce::uint32) i);

            const auto seen = newest (batch, c.limit);
            ASSERT_EQ ((int) seen.size(), c.seenCount);
            for (int i = 0; i < c.seenCount; ++i)
                EXPECT_EQ (seen[(size_t) i].elapsedMs, (juce::uint32) (c.firstSeen + i));
        }
    }

    // A small block, filled far beyond its size: the oldest go, counted, and what
    // is left is the newest, unbroken by the wrap-around at the block's end.
    TEST (MusicalMessageBatch, FullBlockDropsTheOldestAndCountsThem)
    {
        // A requested size of 0 still gives a usable block; its capacity is read back rather than
        // assumed.
        MusicalMessageBatch batch (0); // the smallest block there is
        const auto capacity = batch.getCapacityBytes();
        constexpr int total = 5000;

        for (int i = 0; i < total; ++i)
            addNote (batch, (juce::uint32) i, i % 2);

        // Each 3-byte note takes 15 bytes, so the block keeps as many whole notes as fit in
        // capacity / 15.
        EXPECT_EQ ((size_t) batch.size(), capacity / 15); // 12-byte header + 3 bytes each
        EXPECT_EQ (batch.getDropped() + (juce::uint64) batch.size(), (juce::uint64) total);

        const auto seen = newest (batch, total);
        ASSERT_EQ ((int) seen.size(), batch.size());
        for (size_t i = 0; i < seen.size(); ++i)
        {
            // The kept entries are the newest ones: with total 5000 and n kept, entry i has time
            // 5000 - n + i.
            const auto time = (juce::uint32) (total - (int) seen.size() + (int) i);
            ASSERT_EQ (seen[i].elapsedMs, time);
            ASSERT_EQ (seen[i].port, (int) (time % 2));
            ASSERT_EQ (seen[i].bytes, (std::vector<juce::uint8> { 0x90, (juce::uint8) (time % 128), 100 }));
        }

        // clear empties the batch and also resets its drop count.
        batch.clear();
        EXPECT_TRUE (batch.isEmpty());
        EXPECT_EQ (batch.getDropped(), 0u);
    }

    TEST (MusicalMessageBatch, LongSysExKeepsItsFirstBytesAndFullSize)
    {
        MusicalMessageBatch batch (65536);
        std::vector<juce::uint8> sysex (5000, 0x11);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        // The 5000-byte frame is stored up to maxStoredBytes, but its size still records 5000.
        batch.add (0, 1, sysex.data(), (int) sysex.size());
        const juce::uint8 empty[] = { 0 };
        // An add of zero size and an add with a null pointer store nothing, so the batch holds
        // only the SysEx.
        batch.add (0, 2, empty, 0);
        batch.add (0, 3, nullptr, 3);

        const auto seen = newest (batch, 10);
        ASSERT_EQ (seen.size(), 1u);
        EXPECT_EQ (seen[0].size, 5000);
        ASSERT_EQ ((int) seen[0].bytes.size(), MusicalMessageBatch::maxStoredBytes);
        EXPECT_EQ (seen[0].bytes[0], 0xF0);
        EXPECT_EQ (seen[0].bytes[1], 0x11);
    }

    TEST (MusicalMessageBuffer, WakesOncePerBatchAndHandsOverInOrder)
    {
        MusicalMessageBuffer buffer (4096);
        const juce::uint8 clock[] = { 0xF8 };

        // The first push into an empty batch returns true to ask for a wake. Later pushes return
        // false until the batch is taken.
        EXPECT_TRUE (buffer.push (0, 1, clock, 1));
        EXPECT_FALSE (buffer.push (1, 2, clock, 1));
        EXPECT_FALSE (buffer.push (0, 3, clock, 1));

        // take hands over the collected batch by reference, so the buffer starts a new batch for
        // later pushes.
        const auto& first = buffer.take();
        const auto seen = newest (first, 10);
        ASSERT_EQ (seen.size(), 3u);
        EXPECT_EQ (seen[0].elapsedMs, 1u);
        EXPECT_EQ (seen[2].elapsedMs, 3u);

        // Pushes after a take wake again and land in the next batch only.
        EXPECT_TRUE (buffer.push (1, 4, clock, 1));
        const auto& second = buffer.take();
        const auto later = newest (second, 10);
        ASSERT_EQ (later.size(), 1u);
        EXPECT_EQ (later[0].elapsedMs, 4u);

        EXPECT_TRUE (buffer.take().isEmpty());

        // Port 0 got times 1 and 3, and port 1 got times 2 and 4, so each port counts 2 arrivals
        // and nothing was dropped.
        const auto counts = buffer.getCounts();
        EXPECT_EQ (counts.arrived[0], 2u);
        EXPECT_EQ (counts.arrived[1], 2u);
        EXPECT_EQ (counts.dropped, 0u);
    }

    TEST (MusicalMessageBuffer, RejectsOtherPortsAndCountsDrops)
    {
        MusicalMessageBuffer buffer (0);
        const juce::uint8 note[] = { 0x90, 60, 1 };
        // Ports other than 0 and 1 are refused and are not counted, as the arrival totals below
        // show.
        EXPECT_FALSE (buffer.push (2, 0, note, 3));
        EXPECT_FALSE (buffer.push (-1, 0, note, 3));

        for (int i = 0; i < 10000; ++i)
            buffer.push (0, (juce::uint32) i, note, 3);

        const auto& batch = buffer.take();
        const auto counts = buffer.getCounts();
        EXPECT_EQ (counts.arrived[0], 10000u);
        EXPECT_EQ (counts.arrived[1], 0u);
        // Of the 10000 pushed notes, all except those the smallest block kept were dropped. The
        // buffer and the batch agree on that count, and the newest kept note is time 9999.
        EXPECT_EQ (counts.dropped, 10000u - (juce::uint64) batch.size());
        EXPECT_EQ (batch.getDropped(), counts.dropped);
        EXPECT_EQ (newest (batch, 1)[0].elapsedMs, 9999u);
    }
}
