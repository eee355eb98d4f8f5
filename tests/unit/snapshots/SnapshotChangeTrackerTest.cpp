/*
 * Feeds a SnapshotChangeTracker tables of sends, answers and time-outs. After each event it checks
 * whether the tracker asks for the snapshot list to be read again, and at the end it checks how
 * many requests still wait. Each case starts on a fresh tracker, so nothing carries over from one
 * row to the next.
 */
#include "snapshots/SnapshotChangeTracker.h"

#include <gtest/gtest.h>

namespace
{
    using Kind = SnapshotChangeTracker::Kind;

    // Sends, answers and time-outs in order; after each, whether the list must be read again.
    struct Event
    {
        enum Type { send, ack, nack, timeout } type;
        // Only send events use this; answers and time-outs leave it at change.
        Kind kind = Kind::change;
        // This is the expected return of the tracker call. A send is always checked against false,
        // because reread stays false for it.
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

        // In "bank Ack then the move's Nack", the Ack settles the older bank selection, so the
        // Nack falls on the change and asks for a re-read. In the last row the two stray answers
        // find nothing waiting, so the later change alone is left, giving 1.
        const Case cases[] = {
            { "acknowledged change asks for nothing", { { Event::send, Kind::change }, { Event::ack }, { Event::timeout } }, 0 },
            { "refused change", { { Event::send, Kind::change }, { Event::nack, {}, true } }, 0 },
            { "refused bank selection changes no snapshot", { { Event::send, Kind::bankSelection }, { Event::nack } }, 0 },
            { "bank Ack then the move's Nack",
              { { Event::send, Kind::bankSelection }, { Event::send, Kind::change }, { Event::ack }, { Event::nack, {}, true } }, 0 },
            { "silence after a change", { { Event::send, Kind::change }, { Event::timeout, {}, true }, { Event::timeout } }, 0 },
            { "silence after a bank selection only", { { Event::send, Kind::bankSelection }, { Event::timeout } }, 0 },
            { "silence drops everything still waiting",
              { { Event::send, Kind::bankSelection }, { Event::send, Kind::change }, { Event::timeout, {}, true }, { Event::ack } }, 0 },
            { "answers nobody waits for are ignored", { { Event::ack }, { Event::nack }, { Event::send, Kind::change } }, 1 },
        };

        for (const auto& c : cases)
        {
            SnapshotChangeTracker tracker;
            int index = 0;
            for (const auto& e : c.events)
            {
                bool reread = false;
                switch (e.type)
                {
                    case Event::send: tracker.sent (e.kind); break;
                    case Event::ack:  reread = tracker.acknowledged(); break;
                    case Event::nack: reread = tracker.refused(); break;
                    case Event::timeout: reread = tracker.timedOut(); break;
                }
                // The event index tells which step of the row went wrong.
                EXPECT_EQ (reread, e.reread) << c.name << ", event " << index;
                ++index;
            }
            EXPECT_EQ (tracker.countWaiting(), c.waitingAtEnd) << c.name;
        }
    }
}
