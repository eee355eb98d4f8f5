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
            case Answer::unclear:  return "unknown";
            case Answer::lost:     return "lost";
        }
        return "?";
    }

    const std::map<juce::String, AnswerQueue::Data> dataKinds {
        { "preset", AnswerQueue::Data::preset }, { "list", AnswerQueue::Data::snapshotList },
        { "memory", AnswerQueue::Data::memory }, { "info", AnswerQueue::Data::deviceInfo },
    };

    // Steps in one line, as the link makes them: "A:500" sends request A with
    // a 500 ms limit (A:0 none) after the marker it may need, which shows as
    // "(info)" or "(memory)"; "?list" sends a data request; "+N" moves the clock
    // on by N ms and checks the time-outs; "ack"/"nack" and a document's kind
    // ("info", "memory", "list", "preset") come from the controller; "-A" makes
    // A's waiter give up; "close" closes the link. Each handler writes "A ack"
    // and so on; an Ack or Nack that reaches no waiter at once, "nobody ack".
    struct Script
    {
        juce::uint32 now = 0;
        AnswerQueue queue;
        std::map<juce::String, AnswerQueue::Ticket> tickets;
        juce::StringArray heard;

        explicit Script (juce::uint32 start) : now (start)
        {
            queue.clock = [this] { return now; };
            queue.sendMarker = [this] (AnswerQueue::Data kind)
            {
                for (const auto& [name, data] : dataKinds)
                    if (data == kind)
                        heard.add ("(" + name + ")");
                queue.dataRequested (kind);
            };
        }

        juce::String run (const juce::String& steps)
        {
            for (const auto& step : juce::StringArray::fromTokens (steps, " ", {}))
            {
                if (step == "ack" || step == "nack")
                {
                    if (! queue.answered (step == "ack"))
                        heard.add ("nobody " + step);
                }
                else if (dataKinds.count (step) > 0)
                    queue.dataAnswered (dataKinds.at (step));
                else if (step.startsWith ("?"))
                    queue.dataRequested (dataKinds.at (step.substring (1)));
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
                    queue.beforePairedRequest();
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
            { "one at a time", "A:0 ack B:2000 info nack", "A ack, (info), B nack", 0 },
            { "together: a Nack for the second", "A:2000 B:2000 ack info nack", "(info), A ack, B nack", 0 },
            { "nothing open: no marker, and stray answers reach nobody", "ack nack A:0", "nobody ack, nobody nack", 1 },
            { "an answer after the last waits for the next marker", "A:0 ack ack", "A ack, nobody ack", 0 },
            { "the time limit, to the millisecond", "A:2000 +1999 +1", "A timed out", 0 },
            { "no time limit", "A:0 +100000 ack", "A ack", 0 },
            { "each its own limit", "A:0 B:300 +300 ack info", "(info), B timed out, A ack", 0 },
            { "a request opened by someone else's data request is marked too", "?list A:0 list info ack", "(info), A ack", 0 },
            // One answer lost, late or doubled: no later request takes the wrong one.
            { "a lost Ack: the next request's marker settles it", "A:2000 B:2000 info ack", "(info), A unknown, B ack", 0 },
            { "lost among Nacks", "A:0 B:0 C:0 info nack memory ack", "(info), (memory), A unknown, B nack, C ack", 0 },
            { "a late Ack after a time-out goes to nobody, not the next waiter",
              "A:2000 +2000 B:2000 ack info nack", "A timed out, (info), nobody ack, B nack", 0 },
            { "an Ack twice", "A:0 B:0 ack ack info nack", "(info), A ack, nobody ack, B nack", 0 },
            { "a marker's answer lost: the next marker settles what came before",
              "A:0 B:0 C:0 nack ack memory ack", "(info), (memory), A nack, nobody ack, B ack, C ack", 0 },
            { "a marker's answer twice is taken for no one's",
              "A:0 B:0 C:0 D:0 ack info info ack memory nack info ack",
              "(info), (memory), (info), A ack, B ack, C nack, D ack", 0 },
            { "a document nobody asked for marks nothing", "A:0 list ack", "A ack", 0 },
            { "a given-up waiter's answer goes to nobody", "A:0 B:0 -A ack info ack", "(info), nobody ack, B ack", 0 },
            { "closing the link ends every wait and every kept place",
              "A:0 B:2000 -A close C:0 ack", "(info), B lost, C ack", 0 },
            { "forgetting an answered request changes nothing", "A:0 ack -A B:0 info ack", "A ack, (info), B ack", 0 },
            { "a dead device's requests do not hold up the next one once given up",
              "A:2000 ?list +2000 B:2000 info ack", "A timed out, (info), B ack", 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            Script script (1000);
            EXPECT_EQ (script.run (c.steps), c.heard);
            EXPECT_EQ (script.queue.countWaiting(), c.waiting);
        }
    }

    // Both kinds of marker open: the one not sent last, so two answers in a row
    // of one kind never stand for two markers.
    TEST (AnswerQueue, MarkersTakeTheKindThatIsNotOpen)
    {
        Script script (1000);
        EXPECT_EQ (script.run ("A:0 B:0 C:0 D:0"), "(info), (memory), (info)");
        EXPECT_EQ (script.queue.size(), 7);
        EXPECT_EQ (script.run ("info memory info"), "(info), (memory), (info), A unknown, B unknown, C unknown");
        EXPECT_EQ (script.queue.size(), 1);
    }

    TEST (AnswerQueue, TimeLimitsHoldAcrossTheCounterWrap)
    {
        Script script (0xFFFFFF00u);
        EXPECT_EQ (script.run ("A:2000 +1000 +999"), "");
        EXPECT_EQ (script.run ("+1"), "A timed out");
    }

    // A flood of answers is counted, not kept, and the next request after it
    // still takes its own.
    TEST (AnswerQueue, EndlessAnswersAreCountedNotKept)
    {
        Script script (1000);
        script.run ("A:0 B:0");
        for (int i = 0; i < 100000; ++i)
            script.queue.answered (true);
        EXPECT_EQ (script.run ("info"), "(info), A ack") << "A, at the front, took the first";
        for (int i = 0; i < 1000; ++i)
            script.queue.answered (i % 2 == 0);
        EXPECT_EQ (script.run ("C:0 info ack"), "(info), A ack, B ack, (info), C ack");
    }

    // A handler may send the next request and wait for its answer.
    TEST (AnswerQueue, HandlersMayWaitForTheNextAnswer)
    {
        Script script (1000);
        auto& queue = script.queue;
        juce::StringArray heard;
        queue.expect (0, [&] (Answer first)
                      {
                          heard.add (nameOf (first));
                          queue.beforePairedRequest();
                          queue.expect (0, [&] (Answer second) { heard.add (nameOf (second)); });
                      });
        EXPECT_TRUE (queue.answered (true));
        queue.dataAnswered (AnswerQueue::Data::deviceInfo);
        EXPECT_TRUE (queue.answered (false));
        EXPECT_EQ (heard, juce::StringArray ({ "ack", "nack" }));
    }
}
