/*
 * Checks the counting traffic from three sides. First, each count below maxCount becomes a
 * three-byte controller message that indexOf turns back into the same number, and other messages
 * decode to nothing. Second, Schedule::inFrame splits the messages of two ports into
 * one-millisecond frames: it never sends more than eventsPerFrame in a frame, never gets ahead of
 * the rate, and keeps the ports within one of each other. Third, the sender delivers every message
 * of both ports in order through its callback, reports the elapsed seconds when it is done, and
 * stops when it is destroyed.
 */
#include "emulator/CountingTraffic.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    TEST (CountingTraffic, EveryNumberComesBackAndNothingElseIsTakenForOne)
    {
        // The counts sit on either side of the 7-bit and 14-bit limits of MIDI data bytes, and the
        // last one is the largest valid count. So any packing of a count into data bytes is tried
        // across each carry.
        for (int n : { 0, 1, 127, 128, 16383, 16384, 25000, 49999, CountingTraffic::maxCount - 1 })
        {
            const auto m = CountingTraffic::message (n);
            ASSERT_EQ (m.getRawDataSize(), 3);
            EXPECT_TRUE (m.isController()) << n;
            // indexOf takes raw bytes and a length and returns an optional count. Comparing it
            // with n needs both a value and the right value.
            EXPECT_EQ (CountingTraffic::indexOf (m.getRawData(), m.getRawDataSize()), n);
        }

        // Neighbours differ, so a doubled or missing message shows.
        EXPECT_NE (CountingTraffic::message (128).getDescription(), CountingTraffic::message (0).getDescription());

        // Each of these lacks the three-byte controller shape or has a data byte that MIDI does
        // not allow. EXPECT_FALSE on the optional asserts that no count is decoded from any of
        // them.
        struct Case { const char* name; std::vector<juce::uint8> bytes; };
        const Case others[] = {
            { "note on", { 0x90, 60, 100 } },
            { "program change", { 0xC0, 5 } },
            { "a short controller", { 0xB0, 7 } },
            { "a data byte with the top bit", { 0xB0, 0x80, 1 } },
            { "SysEx", { 0xF0, 0x7E, 0xF7 } },
            { "nothing", {} },
        };
        for (const auto& c : others)
            EXPECT_FALSE (CountingTraffic::indexOf (c.bytes.data(), (int) c.bytes.size())) << c.name;
    }

    // Frame by frame: never more than one packet of events, never ahead of the
    // rate, ports kept even, and done in the time the rate (or the bus) allows.
    TEST (CountingTrafficSchedule, OnePacketAFrameAtTheRateUntilEveryMessageIsOut)
    {
        // rate is messages per second on each port, perPort is how many each port sends, and
        // frames is how many one-millisecond frames that should take. For 333 a second, (f + 1) *
        // 333 / 1000 first reaches 1000 at f + 1 = 3004. The last two cases need 16 events a frame
        // to come out at 375 and 3000. For example, at 12,000 a second the two ports would be due
        // 24 a frame, but they finish 6000 messages in 375 frames.
        struct Case { const char* name; int rate, perPort; juce::int64 frames; };
        const Case cases[] = {
            { "the stage's 5,000 a second on each port", 5000, 25000, 5000 },
            { "exactly one full packet a frame", 8000, 1000, 125 },
            { "more than the bus carries: one full packet a frame", 12000, 3000, 375 },
            { "a rate that does not divide a millisecond", 333, 1000, 3004 },
            { "one a second", 1, 3, 3000 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const CountingTraffic::Schedule schedule (c.rate, c.perPort);
            std::array<int, 2> sent {};
            juce::int64 frame = 0;

            // The loop runs until both ports have sent everything. When it ends, frame holds the
            // number of frames used.
            for (; sent[0] < c.perPort || sent[1] < c.perPort; ++frame)
            {
                // This stops a schedule that never finishes from hanging the test. Ten times the
                // expected frame count is allowed.
                ASSERT_LT (frame, 10 * c.frames) << "never finished";
                const auto share = schedule.inFrame (frame, sent);
                ASSERT_LE (share[0] + share[1], CountingTraffic::eventsPerFrame);

                for (size_t p = 0; p < 2; ++p)
                {
                    sent[p] += share[p];
                    // (frame + 1) * rate / 1000, with floor division, is how many are due by the
                    // end of this frame. At 333 a second, only 0 are due after frame 2, and 1 is
                    // due after frame 3.
                    ASSERT_LE ((juce::int64) sent[p], (frame + 1) * c.rate / 1000) << "ahead of the rate in frame " << frame;
                    ASSERT_LE (sent[p], c.perPort);
                }
                ASSERT_LE (std::abs (sent[0] - sent[1]), 1) << "frame " << frame;
            }

            // This compares the frames actually needed with the case's expectation, so a schedule
            // that is too slow fails as well as one that is too fast.
            EXPECT_EQ (frame, c.frames);
        }
    }

    TEST (CountingTrafficSchedule, ASenderOrPortBehindCatchesUpWithinWhatTheBusCarried)
    {
        const CountingTraffic::Schedule schedule (5000, 25000);
        // Frame 99: 500 due on each port; port 1 has sent 10 fewer.
        const auto share = schedule.inFrame (99, { 500, 490 });
        EXPECT_EQ (share[0], 0);
        EXPECT_EQ (share[1], 10);
        // Held up for 100 frames: what fell due goes at once, within what the bus carried meanwhile.
        const auto late = schedule.inFrame (199, { 500, 500 });
        EXPECT_EQ (late[0], 500);
        EXPECT_EQ (late[1], 500);
        // Above the bus's rate, held up: only what the bus could have carried.
        const CountingTraffic::Schedule fast (12000, 100000);
        // At 12,000 a second each port is due 1200 and owes 800. That is more than the 100 frames
        // of capacity minus the 800 already sent, so the share is capped at that amount and split
        // evenly.
        const auto capped = fast.inFrame (99, { 400, 400 });
        EXPECT_EQ (capped[0] + capped[1], 100 * CountingTraffic::eventsPerFrame - 800);
        EXPECT_EQ (capped[0], capped[1]);
    }

    TEST (CountingTrafficSender, SendsEveryMessageOfBothPortsInOrderAndSaysWhenDone)
    {
        std::mutex lock;
        std::condition_variable done;
        std::array<std::vector<int>, 2> received;
        bool finished = false;
        double seconds = -1.0;

        {
            // The constructor takes a per-port callback that receives a run of three-byte
            // messages, the rate, the count per port, and a completion callback with the elapsed
            // seconds. Both callbacks take the mutex because the test thread waits on the same
            // state.
            CountingTraffic traffic ([&] (int port, const std::vector<juce::uint8>& messages)
                                     {
                                         const std::lock_guard<std::mutex> guard (lock);
                                         EXPECT_EQ (messages.size() % 3, 0u);
                                         // Each message is decoded in turn. A message that is not
                                         // a counting message is recorded as -1, so it breaks the
                                         // order check below.
                                         for (size_t i = 0; i + 3 <= messages.size(); i += 3)
                                             received[(size_t) port].push_back (CountingTraffic::indexOf (messages.data() + i, 3).value_or (-1));
                                     },
                                     4000, 300,
                                     [&] (double s)
                                     {
                                         const std::lock_guard<std::mutex> guard (lock);
                                         finished = true;
                                         seconds = s;
                                         done.notify_all();
                                     });

            std::unique_lock<std::mutex> guard (lock);
            // wait_for releases the mutex while it waits, so the callbacks can record results. The
            // predicate protects against spurious wakeups, and the 30-second bound keeps a hung
            // sender from blocking the run.
            ASSERT_TRUE (done.wait_for (guard, std::chrono::seconds (30), [&] { return finished; }));
            EXPECT_TRUE (traffic.isFinished());
            // These checks run before the inner block ends. The traffic object is destroyed at the
            // end of the block, before the received lists are examined.
            EXPECT_EQ (traffic.getSent(), (std::array<int, 2> { 300, 300 }));
        }

        for (const auto& port : received)
        {
            ASSERT_EQ (port.size(), 300u);
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ (port[(size_t) i], i);
        }
        // 300 at 4,000 a second take 75 frames at least.
        EXPECT_GE (seconds, 0.074);
    }

    // A sender held up for 100 ms owes 400 messages a port; they still come a
    // packet's worth at a time (the gadget's writes take no more than its buffer).
    TEST (CountingTrafficSender, ABacklogLeavesAPacketAtATime)
    {
        std::mutex lock;
        std::condition_variable done;
        std::array<int, 2> next {};
        size_t largest = 0;
        bool inOrder = true, finished = false, heldUp = false;

        CountingTraffic traffic ([&] (int port, const std::vector<juce::uint8>& messages)
                                 {
                                     // Only the very first send sleeps, because std::exchange
                                     // flips the flag. This creates the 100 ms backlog described
                                     // above, and the sleep happens before the lock is taken.
                                     if (! std::exchange (heldUp, true))
                                         std::this_thread::sleep_for (std::chrono::milliseconds (100));

                                     const std::lock_guard<std::mutex> guard (lock);
                                     largest = std::max (largest, messages.size());
                                     for (size_t i = 0; i + 3 <= messages.size(); i += 3)
                                         inOrder = inOrder && CountingTraffic::indexOf (messages.data() + i, 3) == next[(size_t) port]++;
                                 },
                                 4000, 600,
                                 [&] (double)
                                 {
                                     const std::lock_guard<std::mutex> guard (lock);
                                     finished = true;
                                     done.notify_all();
                                 });

        std::unique_lock<std::mutex> guard (lock);
        ASSERT_TRUE (done.wait_for (guard, std::chrono::seconds (30), [&] { return finished; }));
        EXPECT_TRUE (inOrder);
        EXPECT_EQ (next, (std::array<int, 2> { 600, 600 }));
        // Each write must fit in one packet: three bytes times eventsPerFrame, however much is
        // owed.
        EXPECT_LE (largest, 3u * CountingTraffic::eventsPerFrame);
    }

    TEST (CountingTrafficSender, StopsWhenDestroyedBeforeItIsDone)
    {
        // 100 s of traffic: the destructor must stop it rather than wait for it.
        std::atomic<int> count { 0 };
        // At 10 a second, 1000 messages a port would take 100 seconds. No completion callback is
        // passed, so only the destructor can end the run.
        auto traffic = std::make_unique<CountingTraffic> ([&] (int, const std::vector<juce::uint8>&) { ++count; }, 10, 1000);
        EXPECT_FALSE (traffic->isFinished());
        traffic.reset();
        // count counts callback calls. A destructor that waited for the whole run would have
        // reached many more than this by the time it returned.
        EXPECT_LT (count.load(), 2000);
    }
}
