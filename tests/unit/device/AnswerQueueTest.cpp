#include "device/AnswerQueue.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    using Answer = AnswerQueue::Answer;

    const char* nameOf (Answer answer)
    {
        switch (answer)
        {
            case Answer::ack:      return "ack";
            case Answer::nack:     return "nack";
            case Answer::timedOut: return "timed out";
            case Answer::lost:     return "lost";
        }
        return "?";
    }

    // Steps in one line: "A:500" sends request A with a 500 ms limit (A:0 none),
    // "+N" moves the clock on by N ms and checks the time-outs, "ack"/"nack"
    // come from the controller, "-A" makes A's waiter give up, "close" closes
    // the link. Each handler writes "A ack" and so on.
    struct Script
    {
        juce::uint32 now = 0;
        AnswerQueue queue;
        std::map<juce::String, AnswerQueue::Ticket> tickets;
        juce::StringArray heard;

        explicit Script (juce::uint32 start) : now (start) { queue.clock = [this] { return now; }; }

        juce::String run (const juce::String& steps)
        {
            for (const auto& step : juce::StringArray::fromTokens (steps, " ", {}))
            {
                if (step == "ack" || step == "nack")
                {
                    if (! queue.answered (step == "ack"))
                        heard.add ("nobody " + step);
                }
                else if (step == "close")
                    queue.connectionLost();
                else if (step.startsWith ("+"))
                {
                    now += (juce::uint32) step.substring (1).getIntValue();
                    queue.checkTimeouts();
                }
                else if (step.startsWith ("-"))
                    queue.forget (tickets[step.substring (1)]);
                else
                {
                    const auto name = step.upToFirstOccurrenceOf (":", false, false);
                    tickets[name] = queue.expect ((juce::uint32) step.fromFirstOccurrenceOf (":", false, false).getIntValue(),
                                                  [this, name] (Answer answer) { heard.add (name + " " + nameOf (answer)); });
                }
            }
            return heard.joinIntoString (", ");
        }
    };

    TEST (AnswerQueue, EachAnswerReachesTheRequestItBelongsTo)
    {
        struct Case { const char* name; const char* steps; const char* heard; int waiting; };
        const Case cases[] = {
            { "in order", "A:0 B:2000 ack nack", "A ack, B nack", 0 },
            { "a Nack for the first of two waiters", "A:2000 B:2000 nack ack", "A nack, B ack", 0 },
            { "nobody waits", "ack nack A:0", "nobody ack, nobody nack", 1 },
            { "an answer after the last", "A:0 ack ack", "A ack, nobody ack", 0 },
            { "the time limit, to the millisecond", "A:2000 +1999 +1", "A timed out", 0 },
            { "no time limit", "A:0 +100000 ack", "A ack", 0 },
            { "each its own limit", "A:0 B:300 +300 ack", "B timed out, A ack", 0 },
            { "a late Ack after a time-out goes to nobody, not the next waiter",
              "A:2000 +2000 B:2000 ack nack", "A timed out, nobody ack, B nack", 0 },
            { "a given-up waiter's answer goes to nobody", "A:0 B:0 -A ack ack", "nobody ack, B ack", 0 },
            { "a place kept for a late answer is dropped after a while",
              "A:0 -A +5000 B:0 ack", "B ack", 0 },
            { "... but not before", "A:0 -A +4999 B:0 ack ack", "nobody ack, B ack", 0 },
            { "closing the link ends every wait and every kept place",
              "A:0 B:2000 -A close C:0 ack", "B lost, C ack", 0 },
            { "forgetting an answered request changes nothing", "A:0 ack -A B:0 ack", "A ack, B ack", 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            Script script (1000);
            EXPECT_EQ (script.run (c.steps), c.heard);
            EXPECT_EQ (script.queue.countWaiting(), c.waiting);
        }
    }

    TEST (AnswerQueue, TimeLimitsHoldAcrossTheCounterWrap)
    {
        Script script (0xFFFFFF00u);
        EXPECT_EQ (script.run ("A:2000 +1000 +999"), "");
        EXPECT_EQ (script.run ("+1"), "A timed out");
    }

    // A handler may send the next request and wait for its answer.
    TEST (AnswerQueue, HandlersMayWaitForTheNextAnswer)
    {
        AnswerQueue queue;
        juce::StringArray heard;
        queue.expect (0, [&] (Answer first)
                      {
                          heard.add (nameOf (first));
                          queue.expect (0, [&] (Answer second) { heard.add (nameOf (second)); });
                      });
        EXPECT_TRUE (queue.answered (true));
        EXPECT_TRUE (queue.answered (false));
        EXPECT_EQ (heard, juce::StringArray ({ "ack", "nack" }));
    }
}
