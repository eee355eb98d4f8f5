/*
 * Tests the bounds on what the MIDI control link hands to the message thread. LogLineBuffer keeps
 * the newest log lines within a line limit and a byte limit and counts the rest.
 * ChangeNoticeRereads allows one read per kind in flight and one more waiting; the tests drive it
 * with step strings and a test clock. A fixture then feeds a Midi link from a fake port, as the
 * input thread would. It checks that log floods stay bounded while all answers arrive, that notice
 * storms cause few reads, and that only the newest waiting bank notice is shown. The last test
 * checks how LogView shows a dropped count.
 */
#include "device/ChangeNoticeRereads.h"
#include "device/LogLineBuffer.h"
#include "device/Midi.h"
#include "monitoring/LogView.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

namespace
{
    // Decodes a stored line's bytes as UTF-8 text.
    juce::String textOf (const LogLineBuffer::Line& line)
    {
        return juce::String::fromUTF8 (line.text.data(), (int) line.text.size());
    }

    // Pushes either "line N" or, when bytes is positive, that many x characters; number doubles as
    // the elapsed time, which the test reads back to tell lines apart.
    void push (LogLineBuffer& buffer, int number, int bytes = 0)
    {
        const auto text = bytes > 0 ? juce::String::repeatedString ("x", bytes) : "line " + juce::String (number);
        buffer.push ((juce::uint32) number, reinterpret_cast<const juce::uint8*> (text.toRawUTF8()), (int) text.getNumBytesAsUTF8());
    }

    TEST (LogLineBuffer, KeepsTheNewestLinesWithinItsBoundsAndCountsTheRest)
    {
        struct Case { const char* name; int maxLines; size_t maxBytes; int lineBytes; int pushed; int kept; };
        // In the byte case each line is 1000 bytes and the limit is 4096, so four lines (4000
        // bytes) fit and five of the nine are dropped.
        const Case cases[] = {
            { "under both bounds", 10, 4096, 0, 7, 7 },
            { "exactly the line bound", 10, 4096, 0, 10, 10 },
            { "over the line bound", 10, 4096, 0, 25, 10 },
            { "over the byte bound first", 1000, 4096, 1000, 9, 4 },
            { "a line longer than any may be", 10, 4096, LogLineBuffer::maxLineBytes + 500, 3, 3 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            LogLineBuffer buffer (c.maxLines, c.maxBytes);

            for (int i = 0; i < c.pushed; ++i)
                push (buffer, i, c.lineBytes);

            const auto taken = buffer.take();
            ASSERT_EQ ((int) taken.lines.size(), c.kept);
            EXPECT_EQ (taken.dropped, (juce::uint64) (c.pushed - c.kept));
            EXPECT_EQ (buffer.getArrived(), (juce::uint64) c.pushed);
            EXPECT_EQ (buffer.getDropped(), (juce::uint64) (c.pushed - c.kept));

            // The oldest go first: what is left is the newest, in order.
            for (int i = 0; i < c.kept; ++i)
                EXPECT_EQ (taken.lines[(size_t) i].elapsedMs, (juce::uint32) (c.pushed - c.kept + i));

            for (const auto& line : taken.lines)
                EXPECT_LE ((int) line.text.size(), LogLineBuffer::maxLineBytes);

            const auto again = buffer.take();
            EXPECT_TRUE (again.lines.empty());
            EXPECT_EQ (again.dropped, 0u) << "drops are told once";
        }
    }

    TEST (LogLineBuffer, WakesTheMessageThreadOncePerBatch)
    {
        LogLineBuffer buffer (100, 4096);
        const juce::uint8 text[] = { 'a' };
        // push returns true only for the first line after the buffer was last taken, which is the
        // one wake-up each batch needs.
        EXPECT_TRUE (buffer.push (1, text, 1));
        EXPECT_FALSE (buffer.push (2, text, 1));
        EXPECT_FALSE (buffer.push (3, text, 1));
        EXPECT_EQ (buffer.take().lines.size(), 3u);
        EXPECT_TRUE (buffer.push (4, text, 1));
        EXPECT_EQ (textOf (buffer.take().lines[0]), "a");
    }

    //==============================================================================
    // Each step: n = a notice, a = an answer, t = the clock moves on by the time-out.
    TEST (ChangeNoticeRereads, AtMostOneInFlightAndOneMoreAfterIt)
    {
        // sent counts the reads the callback was asked to send; inFlightAtEnd tells whether one
        // still awaits its answer.
        struct Case { const char* name; const char* steps; int sent; bool inFlightAtEnd; };
        // For "nnnnnnnnnna", the first notice sends a read, the next nine only mark one more as
        // waiting, and the answer sends that one, so two reads go out and one is still in flight.
        const Case cases[] = {
            { "one notice, one read", "n", 1, true },
            { "answered", "na", 1, false },
            { "a storm of notices while reading makes one more read", "nnnnnnnnnn", 1, true },
            { "... which goes once the answer is in", "nnnnnnnnnna", 2, true },
            { "... and nothing after its answer", "nnnnnnnnnnaa", 2, false },
            { "notices after an answer read again", "nanana", 3, false },
            { "an answer nobody waited for sends nothing", "aaa", 0, false },
            { "a lost answer stops counting after the time-out", "ntn", 2, true },
            { "what waited behind a lost answer goes at the time-out", "nnt", 2, true },
            { "nothing waited: the time-out sends nothing", "nt", 1, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The clock starts at 1000 and moves by exactly answerTimeoutMs, so a read counts as
            // overdue once that much time has passed.
            juce::uint32 now = 1000;
            int sent = 0;
            // The constructor takes the callback that sends a read of a kind, and the clock the
            // time-out is measured on.
            ChangeNoticeRereads rereads ([&] (ChangeNoticeRereads::Kind kind)
                                         {
                                             EXPECT_EQ (kind, ChangeNoticeRereads::preset);
                                             ++sent;
                                         },
                                         [&] { return now; });

            for (auto p = c.steps; *p != 0; ++p)
            {
                if (*p == 'n')      rereads.noticed (ChangeNoticeRereads::preset);
                else if (*p == 'a') rereads.answered (ChangeNoticeRereads::preset);
                else                { now += ChangeNoticeRereads::answerTimeoutMs; rereads.checkOverdue(); }
            }

            EXPECT_EQ (sent, c.sent);
            EXPECT_EQ (rereads.isInFlight (ChangeNoticeRereads::preset), c.inFlightAtEnd);
        }
    }

    TEST (ChangeNoticeRereads, KindsAreIndependentAndResetForgetsEverything)
    {
        juce::StringArray sent;
        ChangeNoticeRereads rereads ([&] (ChangeNoticeRereads::Kind kind) { sent.add (juce::String ((int) kind)); },
                                     [] { return juce::uint32 (0); });

        // memory sends at once ("0") and snapshotList sends on its first notice ("2") and waits on
        // its second; answering memory sends nothing, since nothing of that kind waits.
        rereads.noticed (ChangeNoticeRereads::memory);
        rereads.noticed (ChangeNoticeRereads::snapshotList);
        rereads.noticed (ChangeNoticeRereads::snapshotList);
        rereads.answered (ChangeNoticeRereads::memory);
        EXPECT_EQ (sent, juce::StringArray ({ "0", "2" }));

        // reset drops both the in-flight read and the waiting one, so the later answer sends
        // nothing and the next notice sends at once.
        rereads.reset();
        rereads.answered (ChangeNoticeRereads::snapshotList);
        EXPECT_EQ (sent.size(), 2) << "after a reset nothing waits behind the lost answer";
        rereads.noticed (ChangeNoticeRereads::snapshotList);
        EXPECT_EQ (sent, juce::StringArray ({ "0", "2", "2" }));
    }

    //==============================================================================
    // The link itself, fed as the MIDI input thread feeds it.
    struct ControlPortFixture : public ::testing::Test
    {
        // handler records each call from the link as text, such as "log:", "log-dropped:" with a
        // count, "snapshots:" with the answer, or "bank:" with a number.
        RecordingHandler handler;
        FakeMidiPortSystem ports;
        // Built here, and rebuilt for each case in the bank notice test.
        std::unique_ptr<Midi> midi = std::make_unique<Midi> (handler, ports);

        void SetUp() override
        {
            ports.addController();
            ASSERT_TRUE (midi->openInputs());
            ASSERT_TRUE (midi->openOutputs());
        }

        void fromDevice (std::initializer_list<juce::uint8> command, const juce::String& payload = {})
        {
            // Delivers a framed SysEx message on the input named in3, as the MIDI input thread
            // would.
            ports.findOpenInput ("in3")->deliver (SysExBytes::message (command, payload));
        }

        juce::StringArray requestsSent()
        {
            juce::StringArray names;
            for (auto& sent : ports.takeSent())
                names.add (juce::String::toHexString (SysExBytes::of (sent.message).data() + 4, 2));
            names.sort (false);
            return names;
        }

        int countCalls (const juce::String& prefix) const
        {
            int count = 0;
            for (const auto& call : handler.calls)
                count += call.startsWith (prefix) ? 1 : 0;
            return count;
        }

        juce::uint64 droppedReported() const
        {
            juce::uint64 total = 0;
            for (const auto& call : handler.calls)
                if (call.startsWith ("log-dropped:"))
                    total += (juce::uint64) call.fromFirstOccurrenceOf (":", false, false).getLargeIntValue();
            return total;
        }
    };

    TEST_F (ControlPortFixture, AFloodOfLogLinesIsBoundedWhileAnswersAllArrive)
    {
        constexpr int lines = 20000, answers = 40;

        for (int i = 0; i < lines; ++i)
        {
            fromDevice ({ 0x7F, 0x00 }, "line " + juce::String (i));

            if (i % (lines / answers) == 0)
                fromDevice ({ 0x01, 0x05 }, "[" + juce::String (i) + "]");
        }

        // Waits until every line is either shown or counted as dropped, and all the answers are
        // in.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return countCalls ("log:") + (int) droppedReported() == lines
                                                         && countCalls ("snapshots:") == answers; }))
            << countCalls ("log:") << " shown, " << droppedReported() << " dropped, " << countCalls ("snapshots:") << " answers";

        // Shown or counted, never both, never neither; far fewer than all could wait.
        EXPECT_GT (droppedReported(), 0u);
        // Shown lines cannot exceed the buffer's default line limit.
        EXPECT_LE (countCalls ("log:"), LogLineBuffer::defaultMaxLines);
        EXPECT_EQ (midi->getLogLinesArrived(), (juce::uint64) lines);
        EXPECT_EQ (midi->getLogLinesDropped(), droppedReported());
        juce::String lastLine;
        for (const auto& call : handler.calls)
            if (call.startsWith ("log:"))
                lastLine = call;
        // The newest line, number 19999, must be the last one shown.
        EXPECT_TRUE (lastLine.endsWith (" line " + juce::String (lines - 1))) << "the newest line is shown: " << lastLine;

        // Answers come in their order, whole.
        juce::StringArray answered;
        for (const auto& call : handler.calls)
            if (call.startsWith ("snapshots:"))
                answered.add (call);
        for (int i = 0; i < answers; ++i)
            EXPECT_EQ (answered[i], "snapshots:[" + juce::String (i * (lines / answers)) + "]");
    }

    TEST_F (ControlPortFixture, ANoticeStormReadsEachKindOnceAndOnceMoreAfterTheAnswer)
    {
        for (int i = 0; i < 500; ++i)
            fromDevice ({ 0x7E, i % 2 == 0 ? (juce::uint8) 0x02 : (juce::uint8) 0x03 });

        ASSERT_TRUE (MessagePump::runUntil ([&] { return midi->getRereads().isInFlight (ChangeNoticeRereads::snapshotList); }));
        MessagePump::runFor (20);
        // The whole storm yields exactly three read requests, each named once.
        EXPECT_EQ (requestsSent(), juce::StringArray ({ "02 01", "02 05", "02 7e" }));

        // More notices while the reads are out; then the answers.
        for (int i = 0; i < 100; ++i)
            fromDevice ({ 0x7E, 0x03 });
        // Waits until the extra notices leave a second snapshot list read waiting behind the one
        // in flight.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return midi->getRereads().isWaiting (ChangeNoticeRereads::snapshotList); }));

        fromDevice ({ 0x01, 0x7E }, R"({"freePercentage":40})");
        fromDevice ({ 0x01, 0x01 }, R"({"name":"P"})");
        fromDevice ({ 0x01, 0x05 }, "[]");
        // The three answers come in; the list answer lets the waiting list read go out.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return countCalls ("snapshots:") == 1; }));

        // Memory and preset had every notice before their read went out; the list had more.
        EXPECT_EQ (requestsSent(), juce::StringArray ({ "02 05" }));

        fromDevice ({ 0x01, 0x7E }, R"({"freePercentage":40})");
        fromDevice ({ 0x01, 0x01 }, R"({"name":"P"})");
        fromDevice ({ 0x01, 0x05 }, "[]");
        ASSERT_TRUE (MessagePump::runUntil ([&] { return countCalls ("snapshots:") == 2; }));
        EXPECT_TRUE (requestsSent().isEmpty()) << "the storm is over and fully read";
    }

    // Bank notices as the input thread hands them over, and the message thread
    // getting to them in between. Each step: a digit is a notice for that bank
    // (b for bank 12, which is 11 on the wire), x one without its bank byte, z one
    // for bank 13 (which does not exist), s a snapshot notice, and | the message
    // thread running what is posted so far.
    TEST_F (ControlPortFixture, OfTheBankNoticesWaitingOnlyTheNewestIsShown)
    {
        struct Case { const char* name; const char* steps; juce::StringArray shown; int listReads; };
        const Case cases[] = {
            { "one notice", "3|", { "bank:3" }, 0 },
            { "a burst shows its last bank once", "3579b|", { "bank:11" }, 0 },
            { "notices with the thread in between each show", "3|5|", { "bank:3", "bank:5" }, 0 },
            { "the same bank again after it was shown", "5|5|", { "bank:5", "bank:5" }, 0 },
            { "a notice without its bank changes nothing", "4x|x|", { "bank:4" }, 0 },
            { "nor does a bank that does not exist", "z|6z|", { "bank:6" }, 0 },
            { "bank and snapshot notices each keep their own way", "2s7s|s|", { "bank:7" }, 1 },
            { "nothing waits: nothing is shown", "|", {}, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            midi.reset(); // a fresh link for each case: nothing read or noticed before
            midi = std::make_unique<Midi> (handler, ports);
            ASSERT_TRUE (midi->openInputs());
            ASSERT_TRUE (midi->openOutputs());
            handler.calls.clear();
            // Drains the requests sent while opening, so the count below sees only this case's
            // requests.
            requestsSent();

            for (auto step = c.steps; *step != 0; ++step)
            {
                if (*step == '|')
                {
                    // Posting a callback and pumping until it has run lets everything posted
                    // before it run first.
                    bool ran = false;
                    juce::MessageManager::callAsync ([&ran] { ran = true; });
                    ASSERT_TRUE (MessagePump::runUntil ([&] { return ran; }));
                }
                else if (*step == 'x') fromDevice ({ 0x7E, 0x04 });
                else if (*step == 'z') fromDevice ({ 0x7E, 0x04, 0x0C });
                else if (*step == 'b') fromDevice ({ 0x7E, 0x04, 0x0B });
                else if (*step == 's') fromDevice ({ 0x7E, 0x03 });
                else                   fromDevice ({ 0x7E, 0x04, (juce::uint8) (*step - '0') });
            }

            // Only bank calls are expected: the s notices cause sent requests, counted below, but
            // no answer arrives for them.
            EXPECT_EQ (handler.calls, c.shown);
            // In "2s7s|s|" the first snapshot notice sends a read, and the later ones only wait
            // behind it because no answer comes, so one read goes out.
            EXPECT_EQ (requestsSent().size(), c.listReads);
        }
    }

    TEST (LogViewDrops, TheCountShowsAsARowBeforeTheLinesThatFollowTheGap)
    {
        struct Case { juce::uint64 dropped; juce::StringArray rows; juce::StringArray expected; };
        // The dropped row takes the leading time of the first row that follows it; 1234 shows as
        // "30 1,234 log lines dropped", a count of one uses the singular, and a count of 0 adds no
        // row.
        const Case cases[] = {
            { 0, { "10 a", "11 b" }, { "10 a", "11 b" } },
            { 1, { "20 c" }, { "20 1 log line dropped", "20 c" } },
            { 1234, { "30 d", "31 e" }, { "30 1,234 log lines dropped", "30 d", "31 e" } },
        };

        for (const auto& c : cases)
        {
            LogView view;
            view.addMessages (c.dropped, c.rows);
            EXPECT_EQ (view.getRows(), c.expected);
        }
    }
}
