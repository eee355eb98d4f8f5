#include "presets/PresetUpload.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

namespace
{
    using Outcome = PresetUpload::Outcome;

    // Drives an upload poll by poll, as its window's timer does, and writes one
    // log of what was sent and shown. The device's answer comes before a chosen
    // poll, and Cancel before another.
    struct UploadFixture : public ::testing::Test
    {
        RecordingHandler handler;
        FakeMidiPortSystem ports;
        Midi midi { handler, ports };
        juce::StringArray log;
        std::vector<juce::MidiMessage> sentMessages;
        int ends = 0;

        void SetUp() override
        {
            // The file's bytes as they are: the Windows form (Linux escapes are tested with Midi).
            midi.setTextEncoding (Midi::TextEncoding::rawUtf8);
            ports.addController();
            ASSERT_TRUE (midi.openInputs());
            ASSERT_TRUE (midi.openOutputs());
        }

        void logSent()
        {
            for (const auto& sent : ports.takeSent())
            {
                sentMessages.push_back (sent.message);
                const auto bytes = SysExBytes::of (sent.message);
                log.add ("sent " + juce::String::toHexString (bytes.data() + 4, 2).toUpperCase() + " +" + juce::String ((int) bytes.size() - 7));
            }
        }

        void logProgress (const PresetUpload& upload)
        {
            if (! upload.isOver())
                log.add ("progress " + juce::String (upload.getProgress(), 3));
        }

        // The upload goes out on a thread of its own; the fake port takes it at once.
        static void waitForTheSend (const PresetUpload& upload)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 10000;
            while (upload.isSendUnfinished() && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (1);
            ASSERT_FALSE (upload.isSendUnfinished());
        }

        void start (PresetUpload& upload)
        {
            upload.onEnd = [this] { ++ends; };
            upload.start();
            waitForTheSend (upload);
            logSent();
            logProgress (upload);
        }

        // The device's "Ack" or "Nack", as the dispatcher hands it over.
        bool answer (const juce::String& text)
        {
            return midi.getAnswers().answered (text == "Ack");
        }

        // The answer arrives before poll `answerAt`, Cancel before poll `cancelAt`.
        Outcome run (const juce::String& text, int answerAt, const juce::String& answerText, int cancelAt, int maxPolls = 30)
        {
            // Each case starts with no request waiting, nor any place kept for a late answer.
            midi.getAnswers().connectionLost();
            log.clear();
            sentMessages.clear();
            ends = 0;
            PresetUpload upload (midi, text);
            start (upload);

            for (int poll = 0; poll < maxPolls && ! upload.isOver(); ++poll)
            {
                if (poll == answerAt)
                    answer (answerText);

                if (poll == cancelAt)
                {
                    upload.cancel();
                    logSent();
                    log.add ("cancel");
                    break;
                }

                upload.poll();
                logSent();
                logProgress (upload);
            }

            return upload.getOutcome();
        }
    };

    TEST (PresetUploadEstimate, StepsForPayloadSizes)
    {
        struct Case { const char* name; juce::int64 quotient; std::vector<double> expected; };
        const Case cases[] = {
            { "under one second: busy, then full", 0, { 2.0, 1.0, 1.0, 1.0 } },
            { "one second", 1, { 0.1, 0.2, 0.3 } },
            { "two and a half: 0.05 a step", 2, { 0.05, 0.10, 0.15, 0.20 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            double estimate = 0.0;
            for (auto expected : c.expected)
            {
                estimate = PresetUpload::nextEstimate (estimate, c.quotient);
                EXPECT_NEAR (estimate, expected, 1e-9);
            }
        }

        // q = 2 fills in 20 steps, give or take rounding, and then stays exactly full.
        double estimate = 0.0;
        int steps = 0;
        while (estimate < 1.0 && steps < 100)
        {
            estimate = PresetUpload::nextEstimate (estimate, 2);
            ++steps;
        }
        EXPECT_GE (steps, 20);
        EXPECT_LE (steps, 21);
        EXPECT_EQ (PresetUpload::nextEstimate (estimate, 2), 1.0);
        EXPECT_EQ (PresetUpload::nextEstimate (1.0, 2), 1.0);
    }

    // Every way an upload ends: what goes out, what the bar shows, and whether
    // the owner hears of the end (not when it cancelled itself).
    TEST_F (UploadFixture, AnswersAndCancelDecideWhatIsSentAndShown)
    {
        struct Case
        {
            const char* name;
            int answerAt;
            const char* answer;
            int cancelAt;
            Outcome outcome;
            int ends;
            const char* log;
        };
        const Case cases[] = {
            { "Ack before the first poll: asks back one poll apart", 0, "Ack", -1, Outcome::acknowledged, 1,
              "sent 01 01 +12 | progress -1.000 | sent 02 01 +0 | progress -1.000 | sent 02 7E +0" },
            { "Ack during the wait", 3, "Ack", -1, Outcome::acknowledged, 1,
              "sent 01 01 +12 | progress -1.000 | progress 2.000 | progress 1.000 | progress 1.000"
              " | sent 02 01 +0 | progress 1.000 | sent 02 7E +0" },
            { "Ack just before Cancel still counts and asks back at once", 2, "Ack", 2, Outcome::acknowledged, 0,
              "sent 01 01 +12 | progress -1.000 | progress 2.000 | progress 1.000 | sent 02 01 +0 | sent 02 7E +0 | cancel" },
            { "Cancel between the two follow-ups sends the second", 1, "Ack", 2, Outcome::acknowledged, 0,
              "sent 01 01 +12 | progress -1.000 | progress 2.000 | sent 02 01 +0 | progress 2.000 | sent 02 7E +0 | cancel" },
            { "Nack", 2, "Nack", -1, Outcome::refused, 1,
              "sent 01 01 +12 | progress -1.000 | progress 2.000 | progress 1.000" },
            { "Nack at once", 0, "Nack", -1, Outcome::refused, 1, "sent 01 01 +12 | progress -1.000" },
            { "Cancel while waiting", -1, "Ack", 4, Outcome::cancelled, 0,
              "sent 01 01 +12 | progress -1.000 | progress 2.000 | progress 1.000 | progress 1.000 | progress 1.000 | cancel" },
            { "Cancel before the first poll", -1, "Ack", 0, Outcome::cancelled, 0, "sent 01 01 +12 | progress -1.000 | cancel" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            EXPECT_EQ (run ("{\"name\":\"x\"}", c.answerAt, c.answer, c.cancelAt), c.outcome);
            EXPECT_EQ (log.joinIntoString (" | "), juce::String (c.log));
            EXPECT_EQ (ends, c.ends);
        }
    }

    // 2.5 times the assumed rate: the bar fills in twenty polls and then stays full.
    TEST_F (UploadFixture, ALargePayloadFillsTheBarInTwentyPolls)
    {
        juce::String text ("{\"name\":\"Big\",\"pad\":\"");
        text << juce::String::repeatedString ("x", 202500 - (int) text.getNumBytesAsUTF8() - 2) << "\"}";
        ASSERT_EQ (text.getNumBytesAsUTF8(), (size_t) 202500);

        EXPECT_EQ (run (text, -1, {}, 25), Outcome::cancelled);
        ASSERT_EQ (log.size(), 1 + 1 + 25 + 1) << log.joinIntoString (" | ");
        EXPECT_EQ (log[0], "sent 01 01 +202500");
        EXPECT_EQ (log[1], "progress -1.000");
        for (int i = 1; i <= 20; ++i)
            EXPECT_NEAR (log[1 + i].fromFirstOccurrenceOf (" ", false, false).getDoubleValue(), 0.05 * i, 1e-3) << i;
        for (int i = 21; i <= 25; ++i)
            EXPECT_EQ (log[1 + i], "progress 1.000") << i;
        EXPECT_EQ (log[log.size() - 1], "cancel");
    }

    TEST_F (UploadFixture, OnlyTheFirstAnswerInTimeCounts)
    {
        struct Case { const char* name; juce::StringArray before; bool cancelFirst; juce::StringArray after; Outcome outcome; };
        const Case cases[] = {
            { "Nack then Ack", { "Nack", "Ack" }, false, {}, Outcome::refused },
            { "Ack then Nack", { "Ack", "Nack" }, false, {}, Outcome::acknowledged },
            { "an answer after Cancel", {}, true, { "Ack" }, Outcome::cancelled },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            midi.getAnswers().connectionLost();
            PresetUpload upload (midi, "{}");
            start (upload);
            for (const auto& text : c.before)
                answer (text);
            if (c.cancelFirst)
                upload.cancel();
            for (const auto& text : c.after)
                answer (text);
            for (int i = 0; i < 3; ++i)
                upload.poll();
            EXPECT_EQ (upload.getOutcome(), c.outcome);
        }
    }

    // Without an open control output nothing is sent and no answer is awaited.
    TEST_F (UploadFixture, AClosedControlOutputEndsTheUpload)
    {
        struct Case { const char* name; bool closeBeforeStart; int sentUploads; };
        const Case cases[] = { { "closed before the start", true, 0 }, { "closed while waiting", false, 1 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            ASSERT_TRUE (midi.openOutputs());
            sentMessages.clear();
            ends = 0;
            PresetUpload upload (midi, "{}");

            if (c.closeBeforeStart)
                midi.closePorts();
            start (upload);
            upload.poll();
            EXPECT_FALSE (upload.isOver() && ! c.closeBeforeStart) << "still waiting while the port is open";

            midi.closePorts();
            upload.poll();
            EXPECT_EQ (upload.getOutcome(), Outcome::notConnected);
            EXPECT_EQ (ends, 1);
            EXPECT_EQ ((int) sentMessages.size(), c.sentUploads);
        }
    }

    TEST_F (UploadFixture, PayloadIsTheTextUnchangedAndSizedInUtf8Bytes)
    {
        const juce::String texts[] = { "", "not json at all", juce::String::fromUTF8 ("{\"name\":\"Größe\"}"),
                                       juce::String::repeatedString ("x", 2 * 81000 + 40500) };
        for (const auto& text : texts)
        {
            SCOPED_TRACE (text.length());
            // Nothing open, so no marker goes before the upload.
            midi.getAnswers().connectionLost();
            sentMessages.clear();
            PresetUpload upload (midi, text);
            EXPECT_EQ (upload.getPayloadBytes(), (juce::int64) text.getNumBytesAsUTF8());
            start (upload);
            upload.cancel();

            ASSERT_EQ (sentMessages.size(), 1u);
            EXPECT_EQ (SysExBytes::of (sentMessages[0]), SysExBytes::frame ({ 0x01, 0x01 }, text));
        }
    }

    // An answer belongs to the request the controller answers in order: one
    // that came before any upload reaches none, and the answer of an upload that
    // is gone (or cancelled) reaches nobody, never the next upload.
    TEST_F (UploadFixture, AnswersReachOnlyTheUploadTheyBelongTo)
    {
        EXPECT_FALSE (answer ("Ack")) << "nobody waits yet";
        {
            PresetUpload upload (midi, "{}");
            start (upload);
            upload.poll();
            EXPECT_FALSE (upload.isOver()) << "an earlier Ack is not this upload's";
        }

        // The first one's place is still open: a marker goes before the second.
        PresetUpload second (midi, "{}");
        start (second);
        EXPECT_FALSE (answer ("Ack")) << "the first upload's late Ack reaches nobody";
        midi.getAnswers().dataAnswered (AnswerQueue::Data::deviceInfo);
        second.poll();
        EXPECT_FALSE (second.isOver());

        EXPECT_TRUE (answer ("Nack"));
        EXPECT_EQ (second.getOutcome(), Outcome::refused);
        EXPECT_EQ (midi.getAnswers().countWaiting(), 0);
    }
}
