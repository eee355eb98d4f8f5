/*
 * Tests PresetUpload: the progress estimate that grows step by step, and the run that sends the
 * preset text, waits for the device's answer and, on an acknowledgement, sends two follow-up
 * requests. ScriptedHost stands in for both the user interface and the device. It counts each
 * non-negative progress report as a poll, delivers the scripted answer or cancel at chosen polls,
 * and turns each message sent through the fake ports into a log entry. The fixture opens a fake
 * controller's ports before each test. runWith builds a fresh upload, points the host at it and
 * logs whatever was sent after run returns, so tests can compare the whole joined log at once.
 */
#include "presets/PresetUpload.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

namespace
{
    // A host that runs the sequence on the test's own thread and writes one log
    // of everything that happens: progress shown, pauses, and what was sent.
    // The device's answer is given at a chosen poll, and Cancel at another.
    struct ScriptedHost : public PresetUpload::Host
    {
        FakeMidiPortSystem& ports;
        // Set before each run, so that showProgress can hand the answer to the upload that is
        // running.
        PresetUpload* upload = nullptr;
        int answerAtPoll = -1;          // before the first test of the loop: 0
        juce::String answerText { "Ack" };
        // -1 leaves cancel off; otherwise stopRequested turns true from this poll on.
        int cancelAtPoll = -1;
        // Only reports of 0 or more count, so the opening -1 report leaves it at 0; tests that run
        // twice reset it themselves.
        int polls = 0;
        juce::StringArray log;
        std::vector<juce::MidiMessage> sentMessages;

        explicit ScriptedHost (FakeMidiPortSystem& p) : ports (p) {}

        // Drains the ports' outgoing queue, so each message is logged once, just before the next
        // progress or pause entry that follows it.
        void logSent()
        {
            for (const auto& sent : ports.takeSent())
            {
                sentMessages.push_back (sent.message);
                const auto bytes = SysExBytes::of (sent.message);
                // An entry names bytes 4 and 5 of the SysEx bytes in upper-case hex, then the byte
                // count minus 7. That count matches the text's length: "{}" logs +2, and
                // {"name":"x"} logs +12.
                log.add ("sent " + juce::String::toHexString (bytes.data() + 4, 2).toUpperCase() + " +" + juce::String ((int) bytes.size() - 7));
            }
        }

        void showProgress (double progress) override
        {
            // Pending sends are logged first, so the log keeps the order in which the upload sent
            // and reported.
            logSent();
            log.add ("progress " + juce::String (progress, 3));
            if (progress >= 0.0)
                ++polls;
            // The answer arrives inside the report, while the upload is polling, as a device
            // answer would arrive during the wait.
            if (polls == answerAtPoll)
                upload->receiveAnswer (answerText);
        }

        // Once true it stays true, since polls only grows during a run.
        bool stopRequested() override { return cancelAtPoll >= 0 && polls >= cancelAtPoll; }

        // Records the wait instead of sleeping, so the test runs at once and the log shows each
        // 100 ms step.
        void pause (int milliseconds) override
        {
            logSent();
            log.add ("pause " + juce::String (milliseconds));
        }
    };

    struct UploadFixture : public ::testing::Test
    {
        juce::Component owner;
        RecordingHandler handler;
        FakeMidiPortSystem ports;
        Midi midi { owner, handler, ports };
        ScriptedHost host { ports };

        void SetUp() override
        {
            // The file's bytes as they are: the Windows form (Linux escapes are tested with Midi).
            midi.setTextEncoding (Midi::TextEncoding::rawUtf8);
            ports.addController();
            // Both directions must open on the added controller, or nothing could be sent or
            // heard.
            ASSERT_TRUE (midi.openInputs());
            ASSERT_TRUE (midi.openOutputs());
        }

        PresetUpload::Outcome runWith (const juce::String& text)
        {
            PresetUpload upload (midi, text);
            host.upload = &upload;
            // An answer scripted for poll 0 goes in before run starts, so the upload already holds
            // it at its first check.
            if (host.answerAtPoll == 0)
                upload.receiveAnswer (host.answerText);
            const auto outcome = upload.run (host);
            // Picks up requests sent after the last pause or report, such as the final follow-up.
            host.logSent();
            return outcome;
        }
    };

    // nextEstimate takes the previous estimate and a quotient. With 1 each step adds 0.1 and with
    // 2 each adds 0.05. With 0 the first step gives 2.0, which the case name calls busy, and later
    // steps give 1.0.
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
        // The cap of 100 steps stops an estimate that never reaches 1.0 from hanging the test. 1.0
        // / 0.05 is 20 steps, and a floating-point sum of 0.05s may need a 21st.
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

    // The Ack is held before the first check, so no waiting reports appear after the opening -1.
    // The preset is sent, then after each 100 ms pause comes one follow-up request.
    TEST_F (UploadFixture, AckBeforeTheFirstTestAsksBackAfterTwoPauses)
    {
        host.answerAtPoll = 0;
        EXPECT_EQ (runWith ("{}"), PresetUpload::Outcome::acknowledged);
        EXPECT_EQ (host.log.joinIntoString (" | "),
                   juce::String ("progress -1.000 | sent 01 01 +2 | pause 100 | sent 02 01 +0 | pause 100 | sent 02 7E +0"));
    }

    // Reports 2.0, 1.0 and 1.0 are polls 1 to 3, and the third one delivers the Ack. The loop's
    // pause after it is followed by the same pause, send, pause, send tail seen when the answer
    // came early.
    TEST_F (UploadFixture, AckDuringTheWait)
    {
        host.answerAtPoll = 3;
        EXPECT_EQ (runWith ("{}"), PresetUpload::Outcome::acknowledged);
        EXPECT_EQ (host.log.joinIntoString (" | "),
                   juce::String ("progress -1.000 | sent 01 01 +2 | progress 2.000 | pause 100 | progress 1.000 | pause 100 | progress 1.000"
                   " | pause 100 | pause 100 | sent 02 01 +0 | pause 100 | sent 02 7E +0"));
    }

    // Each case ends the run before any follow-up. A Nack ends it, any text other than "Ack" ends
    // it (lowercase "ack" counts as a refusal), and so does cancel. In the last case the Ack and
    // the stop request land on the same poll, and cancel wins.
    TEST_F (UploadFixture, RefusalAndCancelSendNothingMore)
    {
        struct Case { const char* name; int answerAt; const char* answer; int cancelAt; PresetUpload::Outcome outcome; };
        const Case cases[] = {
            { "Nack", 2, "Nack", -1, PresetUpload::Outcome::refused },
            { "Nack at once", 0, "Nack", -1, PresetUpload::Outcome::refused },
            { "any other text", 1, "ack", -1, PresetUpload::Outcome::refused },
            { "Cancel while waiting", -1, "Ack", 4, PresetUpload::Outcome::cancelled },
            { "Cancel as the answer comes", 2, "Ack", 2, PresetUpload::Outcome::cancelled },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The host outlives every case, so its log, poll count and script are reset each time.
            host.log.clear();
            host.polls = 0;
            host.answerAtPoll = c.answerAt;
            host.answerText = c.answer;
            host.cancelAtPoll = c.cancelAt;

            EXPECT_EQ (runWith ("{\"name\":\"x\"}"), c.outcome);
            // Index 1 because the -1 report comes first; +12 is the byte length of {"name":"x"}.
            EXPECT_EQ (host.log.indexOf ("sent 01 01 +12"), 1) << host.log.joinIntoString (" | ");
            EXPECT_FALSE (host.log.joinIntoString ("|").contains ("sent 02")) << "no follow-up request";
            EXPECT_FALSE (host.log.joinIntoString ("|").endsWith ("pause 100|pause 100")) << "no follow-up pause";
        }
    }

    // Both answers arrive before run. The first, Nack, decides, and the later Ack does not change
    // the outcome.
    TEST_F (UploadFixture, OnlyTheFirstAnswerCounts)
    {
        PresetUpload upload (midi, "{}");
        host.upload = &upload;
        upload.receiveAnswer ("Nack");
        upload.receiveAnswer ("Ack");
        EXPECT_EQ (upload.run (host), PresetUpload::Outcome::refused);
    }

    // Cases cover an empty text, text that is not JSON, and text whose UTF-8 length exceeds its
    // character count. They also cover a 202500-byte text. Cancelling at poll 1 stops the run
    // right after the preset message, so exactly one message goes out. It must equal the frame
    // SysExBytes builds from 01 01 and the unchanged text.
    TEST_F (UploadFixture, PayloadIsTheTextUnchangedAndSizedInUtf8Bytes)
    {
        const juce::String texts[] = { "", "not json at all", juce::String::fromUTF8 ("{\"name\":\"Größe\"}"),
                                       juce::String::repeatedString ("x", 2 * 81000 + 40500) };
        for (const auto& text : texts)
        {
            SCOPED_TRACE (text.length());
            PresetUpload upload (midi, text);
            EXPECT_EQ (upload.getPayloadBytes(), (juce::int64) text.getNumBytesAsUTF8());
            host.upload = &upload;
            host.cancelAtPoll = 1;
            host.polls = 0;
            host.sentMessages.clear();
            upload.run (host);
            host.logSent();

            ASSERT_EQ (host.sentMessages.size(), 1u);
            EXPECT_EQ (SysExBytes::of (host.sentMessages[0]), SysExBytes::frame ({ 0x01, 0x01 }, text));
        }
    }

    // The link broadcasts to the uploads that exist when the answer arrives.
    TEST_F (UploadFixture, ListensExactlyWhileItExists)
    {
        midi.sendActionMessage ("Ack");   // before any upload: reaches nobody
        {
            PresetUpload upload (midi, "{}");
            MessagePump::runFor (30);
            host.upload = &upload;
            host.cancelAtPoll = 2;
            // With no answer scripted, only the cancel on poll 2 can end this run.
            EXPECT_EQ (upload.run (host), PresetUpload::Outcome::cancelled) << "an earlier Ack is not this upload's";
        }

        midi.sendActionMessage ("Ack");   // after it is gone: reaches nobody, and nothing breaks
        MessagePump::runFor (30);

        PresetUpload upload (midi, "{}");
        // This Nack is broadcast while the upload exists, and the pump delivers it before run, so
        // the run is refused well before the cancel at poll 5.
        midi.sendActionMessage ("Nack");
        MessagePump::runFor (30);
        host.upload = &upload;
        // polls still holds the first run's count and must start from 0 again.
        host.polls = 0;
        host.cancelAtPoll = 5;
        EXPECT_EQ (upload.run (host), PresetUpload::Outcome::refused);
    }
}
