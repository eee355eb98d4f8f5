#include "device/Midi.h"
#include "monitoring/ControlFrameRows.h"
#include "monitoring/ControlRowFormat.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // Keeps what the link hands over as the control monitor does.
    struct FrameCollector : public RecordingHandler
    {
        ControlFrameRows rows;
        void addControlFrames (ControlFrameRecorder::Taken& taken) override { rows.add (std::move (taken)); }
    };

    // A link to a fake controller, driven by steps in one line: "move" and
    // "select" send a request that expects an Ack or Nack (waiting 1000 ms at
    // most), "?list", "?info" and "?memory" data requests; "ack", "nack", "list", "info"
    // and "memory" come from the controller; "+N" moves the clock on N ms and
    // checks the time-outs; "close" closes the ports.
    struct PairingScript
    {
        FrameCollector handler;
        FakeMidiPortSystem ports;
        std::unique_ptr<Midi> midi = std::make_unique<Midi> (handler, ports);
        juce::uint32 now = 0;
        std::vector<std::pair<AnswerQueue::Tag, AnswerQueue::Answer>> heard; // what each waiter was told

        PairingScript()
        {
            ports.addController();
            EXPECT_TRUE (midi->openInputs());
            EXPECT_TRUE (midi->openOutputs());
            midi->getAnswers().clock = [this] { return now; };
        }

        ~PairingScript() { midi.reset(); }

        void fromController (std::initializer_list<juce::uint8> afterMaker, const juce::String& text = {})
        {
            ports.findOpenInput ("in3")->deliver (SysExBytes::message (afterMaker, text));
            // Posted messages run in order: once this one runs, the frame has been dispatched.
            bool dispatched = false;
            juce::MessageManager::callAsync ([&dispatched] { dispatched = true; });
            EXPECT_TRUE (MessagePump::runUntil ([&] { return dispatched; }));
        }

        void expectAnswer()
        {
            const auto sentSoFar = midi->getControlFramesRecorded();
            midi->getAnswers().expect (1000, [this, sentSoFar] (AnswerQueue::Answer answer) { heard.emplace_back (sentSoFar, answer); });
        }

        void run (const juce::String& steps)
        {
            for (const auto& step : juce::StringArray::fromTokens (steps, " ", {}))
            {
                if (step == "move")        { ASSERT_TRUE (midi->moveSnapshot (0, 0, 0, 20)); expectAnswer(); }
                else if (step == "select") { ASSERT_TRUE (midi->selectSnapshotBank (1)); expectAnswer(); }
                else if (step == "?list")  midi->requestSnapshotList();
                else if (step == "?info")  midi->requestDeviceInfo();
                else if (step == "?memory") midi->requestMemoryInfo();
                else if (step == "ack")    fromController ({ 0x7E, 0x01 });
                else if (step == "nack")   fromController ({ 0x7E, 0x00 });
                else if (step == "list")   fromController ({ 0x01, 0x05 }, "[]");
                else if (step == "info")   fromController ({ 0x01, 0x7F }, "{}");
                else if (step == "memory") fromController ({ 0x01, 0x7E }, "{}");
                else if (step == "close")  midi->closePorts();
                else if (step.startsWith ("+"))
                {
                    now += (juce::uint32) step.substring (1).getIntValue();
                    midi->getAnswers().checkTimeouts();
                }
                else
                    FAIL() << "unknown step " << step;
            }

            midi->deliverControlFrames();
        }

        // Each frame the app sent: "name: answer round trip", in order.
        juce::String sentRows() const
        {
            juce::StringArray lines;
            const auto& rows = handler.rows;
            for (int i = 0; i < rows.size(); ++i)
            {
                if (rows.getRows()[(size_t) i].frame.fromController)
                    continue;
                lines.add ((ControlRowFormat::cellText (rows, i, ControlRowFormat::commandColumn) + ": "
                            + ControlRowFormat::cellText (rows, i, ControlRowFormat::answerColumn) + " "
                            + ControlRowFormat::cellText (rows, i, ControlRowFormat::roundTripColumn)).trim());
            }
            return lines.joinIntoString ("; ");
        }
    };

    struct PairingCase
    {
        const char* steps;
        const char* expected;
    };

    // What the monitor shows next to each request is what the link's queue
    // decided for it: answered at once, settled by a later document, waiting,
    // timed out (and then answered late), unclear, missed and lost.
    TEST (ControlPairing, EachRequestShowsTheQueuesOutcome)
    {
        const PairingCase cases[] = {
            { "move +30 ack", "Move snapshot 1-01 to 1-21: Ack 30 ms" },
            { "select +5 nack", "Select bank 2: Nack 5 ms" },
            { "move", "Move snapshot 1-01 to 1-21: Waiting" },
            { "move +999", "Move snapshot 1-01 to 1-21: Waiting" },
            { "move +1000", "Move snapshot 1-01 to 1-21: Timed out 1000 ms" },
            { "move +1000 +200 ack", "Move snapshot 1-01 to 1-21: Ack (after timing out) 1200 ms" },
            { "move +7 close", "Move snapshot 1-01 to 1-21: Lost 7 ms" },
            { "?list +12 list", "Snapshot list request: Snapshot list 12 ms" },
            { "?list ?info +3 info", "Snapshot list request: No answer (a later one came) 3 ms; "
                                     "Device information request: Device information 3 ms" },
            // A request after an open one goes behind a marker, whose answer comes first.
            { "?list move +10 list +10 info +10 ack",
              "Snapshot list request: Snapshot list 10 ms; Device information request: Device information 20 ms; "
              "Move snapshot 1-01 to 1-21: Ack 30 ms" },
            // Two documents lost: the Ack before the third counts once it shows
            // nothing else can be answering, and its round trip ends where it arrived.
            { "?list move ?memory +10 ack +10 memory",
              "Snapshot list request: No answer (a later one came) 20 ms; "
              "Device information request: No answer (a later one came) 20 ms; "
              "Move snapshot 1-01 to 1-21: Ack 10 ms; Memory information request: Memory information 20 ms" },
            // The Ack came after the list asked later: whose it is cannot be told.
            { "move ?list +5 list ack", "Move snapshot 1-01 to 1-21: Unclear 5 ms; Snapshot list request: Snapshot list 5 ms" },
            // The first move's Ack never came: the second marker's answer says so.
            { "?info move move info memory info",
              "Device information request: Device information 0 ms; Memory information request: Memory information 0 ms; "
              "Move snapshot 1-01 to 1-21: Unclear 0 ms; Device information request: Device information 0 ms; "
              "Move snapshot 1-01 to 1-21: Waiting" },
            { "move ack move +4 close", "Move snapshot 1-01 to 1-21: Ack 0 ms; Device information request: Lost 4 ms; "
                                        "Move snapshot 1-01 to 1-21: Lost 4 ms" },
        };

        for (const auto& c : cases)
        {
            PairingScript script;
            script.run (c.steps);
            EXPECT_EQ (script.sentRows(), juce::String (c.expected)) << c.steps;
        }
    }

    // Never a second guess: every waiter's answer is the one its row shows,
    // and a row's answer names the frame that brought it.
    TEST (ControlPairing, RowsAgreeWithTheWaitersAndNameTheAnsweringFrame)
    {
        PairingScript script;
        script.run ("move +2 ack ?list +1 list select +3 nack move +1000 select close");
        const auto& rows = script.handler.rows;

        const std::map<AnswerQueue::Answer, AnswerQueue::Outcome> same {
            { AnswerQueue::Answer::ack, AnswerQueue::Outcome::ack }, { AnswerQueue::Answer::nack, AnswerQueue::Outcome::nack },
            { AnswerQueue::Answer::timedOut, AnswerQueue::Outcome::timedOut }, { AnswerQueue::Answer::unclear, AnswerQueue::Outcome::unclear },
            { AnswerQueue::Answer::lost, AnswerQueue::Outcome::lost } };

        ASSERT_EQ (script.heard.size(), 4u);
        for (const auto& [tag, answer] : script.heard)
        {
            // The request is the last frame recorded before its expect().
            const auto* row = rows.find (tag);
            ASSERT_NE (row, nullptr) << tag;
            ASSERT_TRUE (row->outcome.has_value()) << tag;
            EXPECT_EQ (*row->outcome, same.at (answer)) << ControlRowFormat::name (*row);
        }

        // The timed-out move stays so when the link closes; the select after it is lost.
        EXPECT_EQ (script.sentRows(), "Move snapshot 1-01 to 1-21: Ack 2 ms; Snapshot list request: Snapshot list 1 ms; "
                                      "Select bank 2: Nack 3 ms; Device information request: Lost 1000 ms; "
                                      "Move snapshot 1-01 to 1-21: Timed out 1000 ms; Memory information request: Lost 0 ms; "
                                      "Select bank 2: Lost 0 ms");

        int answersNamed = 0;
        for (const auto& row : rows.getRows())
        {
            if (row.answer == 0)
                continue;
            const auto* answering = rows.find (row.answer);
            ASSERT_NE (answering, nullptr);
            EXPECT_TRUE (answering->frame.fromController);
            EXPECT_GT (answering->frame.tag, row.frame.tag) << "an answer comes after its request";
            const auto expected = *row.outcome == AnswerQueue::Outcome::ack    ? juce::String ("Ack")
                                : *row.outcome == AnswerQueue::Outcome::nack   ? juce::String ("Nack")
                                                                               : ControlRowFormat::answerText (rows, row);
            EXPECT_EQ (ControlRowFormat::name (*answering), expected);
            ++answersNamed;
        }
        EXPECT_EQ (answersNamed, 3) << "the Ack, the Nack and the list";
    }
}
