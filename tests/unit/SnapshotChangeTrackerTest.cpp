/*
 * Tests SnapshotChangeTracker. The tracker records each request with its kind and send time,
 * matches every answer to the oldest waiting request, and reports whether the snapshot list must
 * be read again. Each case replays its events on a fresh tracker, compares the flag after each
 * event, and checks how many requests still wait at the end.
 */
#include "snapshots/SnapshotChangeTracker.h"

#include <gtest/gtest.h>

namespace
{
    using Kind = SnapshotChangeTracker::Kind;

    // Sends, answers and clock ticks in order; after each, whether the list must be read again.
    struct Event
    {
        enum Type { send, ack, nack, tick } type;
        Kind kind = Kind::change;
        // Send time for send, current time for tick; answers leave it at 0.
        juce::uint32 atMs = 0;
        bool reread = false;
    };

    TEST (SnapshotChangeTracker, AnswersBelongToTheOldestWaitingRequest)
    {
        struct Case
        {
            const char* name;
            std::vector<Event> events;
            int waitingAtEnd;
        };

        // A change sent at 100 is not overdue at 2099 but is at 2100, and once it is dropped, 9000
        // asks for nothing more. In the wrap case, 0xFFFFFF00 to 0x100 is 512 ms and to 0x800 is
        // 2304 ms, so the unsigned difference decides, not a plain comparison. A bank selection
        // alone never asks for a reread, but one overdue together with a waiting change drops
        // both, so the later Ack finds nobody.
        const Case cases[] = {
            { "acknowledged change asks for nothing", { { Event::send, Kind::change, 0 }, { Event::ack }, { Event::tick, {}, 5000 } }, 0 },
            { "refused change", { { Event::send, Kind::change, 0 }, { Event::nack, {}, 0, true } }, 0 },
            { "refused bank selection changes no snapshot", { { Event::send, Kind::bankSelection, 0 }, { Event::nack } }, 0 },
            { "bank Ack then the move's Nack",
              { { Event::send, Kind::bankSelection, 0 }, { Event::send, Kind::change, 10 }, { Event::ack }, { Event::nack, {}, 0, true } }, 0 },
            { "silence: 2 s after the send",
              { { Event::send, Kind::change, 100 }, { Event::tick, {}, 2099 }, { Event::tick, {}, 2100, true }, { Event::tick, {}, 9000 } }, 0 },
            { "silence after a bank selection only", { { Event::send, Kind::bankSelection, 0 }, { Event::tick, {}, 2500 } }, 0 },
            { "silence drops everything still waiting",
              { { Event::send, Kind::bankSelection, 0 }, { Event::send, Kind::change, 1500 }, { Event::tick, {}, 2000, true }, { Event::ack } }, 0 },
            { "answers nobody waits for are ignored", { { Event::ack }, { Event::nack }, { Event::send, Kind::change, 0 } }, 1 },
            { "the millisecond counter wraps",
              { { Event::send, Kind::change, 0xFFFFFF00u }, { Event::tick, {}, 0x00000100u }, { Event::tick, {}, 0x00000800u, true } }, 0 },
        };

        for (const auto& c : cases)
        {
            SnapshotChangeTracker tracker;
            int index = 0;
            for (const auto& e : c.events)
            {
                // Sends return no flag, so their expected reread must stay false.
                bool reread = false;
                switch (e.type)
                {
                    case Event::send: tracker.sent (e.kind, e.atMs); break;
                    case Event::ack:  reread = tracker.acknowledged(); break;
                    case Event::nack: reread = tracker.refused(); break;
                    case Event::tick: reread = tracker.checkTimeouts (e.atMs); break;
                }
                EXPECT_EQ (reread, e.reread) << c.name << ", event " << index;
                ++index;
            }
            EXPECT_EQ (tracker.countWaiting(), c.waitingAtEnd) << c.name;
        }
    }
}
