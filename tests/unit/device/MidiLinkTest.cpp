/*
 * Exercises Midi, the link to one controller over three inputs and three outputs, through a fake
 * port system. Midi::matchPortName maps port names to slots 0 to 2, slot 2 being the control port
 * "CTRL". The fixture tests open, reopen and close ports and check the exact SysEx bytes each
 * request puts on the control output "out3". They also cover how text payloads are encoded per
 * platform, how a background upload keeps its place ahead of later requests, and how incoming and
 * oversized messages are routed and labelled. Before byte-exact checks the answer queue is told
 * the connection was lost, so no marker request is sent first.
 */
#include "protocol/ProtocolTable.h"
#include "device/Midi.h"
#include "presets/PresetTransfers.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

namespace
{
    // expected is the slot from 0 to 2, or -1 when the name matches no rule.
    struct NameCase { const char* name; bool input; int expected; };

    class PortNameMatching : public ::testing::TestWithParam<NameCase> {};

    TEST_P (PortNameMatching, GivesIndexOrNoMatch)
    {
        const auto& c = GetParam();
        const auto index = Midi::matchPortName (c.name, c.input);
        // matchPortName returns an optional; value_or(-1) lets a miss compare against -1.
        EXPECT_EQ (index.value_or (-1), c.expected) << c.name << (c.input ? " (input)" : " (output)");
    }

    // Matching ignores case and the white space around the name. Every copy of the controller name
    // is removed, and what remains picks the slot. Nothing left means slot 0. The MIDIIN or
    // MIDIOUT wrappers numbered 2 and 3 give slots 1 and 2. "Port n" and "MIDI n" give slot n-1 in
    // either direction, and "CTRL" gives slot 2. For example, the doubled name leaves nothing and
    // gives 0, while the name in brackets leaves " ()" and matches nothing.
    INSTANTIATE_TEST_SUITE_P (Names, PortNameMatching, ::testing::Values (
        NameCase { "Quorvel Controller", true, 0 },
        NameCase { "MIDIIN2 (Quorvel Controller)", true, 1 },
        NameCase { "MIDIIN3 (Quorvel Controller)", true, 2 },
        NameCase { "Quorvel Controller", false, 0 },
        NameCase { "MIDIOUT2 (Quorvel Controller)", false, 1 },
        NameCase { "MIDIOUT3 (Quorvel Controller)", false, 2 },
        NameCase { "QUORVEL CONTROLLER Port 3", true, 2 },
        NameCase { "Quorvel Controller CTRL", false, 2 },
        NameCase { "Quorvel Controller Port 1", true, 0 },
        NameCase { "Quorvel Controller Port 2", false, 1 },
        NameCase { "Quorvel Controller MIDI 1", true, 0 },
        NameCase { "Quorvel Controller MIDI 2", true, 1 },
        NameCase { "Quorvel Controller MIDI 3", false, 2 },
        NameCase { "  Quorvel Controller\t", true, 0 },           // white space only around the name
        NameCase { "quorvel controller 24:0", true, -1 },         // ALSA-style client:port suffix is no rule
        NameCase { "Quorvel Controller Synth", true, -1 },
        NameCase { "Keyboard MIDI 1", true, -1 },
        NameCase { "Quorvel", true, -1 },
        NameCase { "", true, -1 },
        // Input patterns are not output patterns.
        NameCase { "MIDIOUT2 (Quorvel Controller)", true, -1 },
        NameCase { "MIDIIN3 (Quorvel Controller)", false, -1 },
        // The name is removed everywhere before the rules look at the rest.
        NameCase { "Quorvel Controller (Quorvel Controller)", true, -1 },
        NameCase { "Quorvel ControllerQuorvel Controller", true, 0 },
        // Earlier rules win: "ctrl" before "port 1".
        NameCase { "Quorvel Controller Port 1 ctrl", true, 2 }));

    struct LinkFixture : public ::testing::Test
    {
        RecordingHandler handler;
        FakeMidiPortSystem ports;
        std::unique_ptr<Midi> midi = std::make_unique<Midi> (handler, ports);

        std::vector<SysExBytes::Bytes> sentOnControl()
        {
            std::vector<SysExBytes::Bytes> result;
            for (auto& sent : ports.takeSent())
            {
                // Every frame must have gone out on out3, the control output; a send on any other
                // port fails the test but is still returned.
                EXPECT_EQ (sent.identifier, "out3") << "only the control output is used";
                result.push_back (SysExBytes::of (sent.message));
            }
            return result;
        }

        void connect()
        {
            // addController adds one controller whose inputs the tests look up as in1 to in3 and
            // whose control output is out3.
            ports.addController();
            ASSERT_TRUE (midi->openInputs());
            ASSERT_TRUE (midi->openOutputs());
        }
    };

    TEST_F (LinkFixture, OpensAllSixPortsOfOneController)
    {
        // A keyboard input that matches no rule is present to show that the scan passes over names
        // it does not recognise.
        ports.addInput ("Keyboard MIDI 1");
        ports.addController();

        EXPECT_TRUE (midi->openInputs());
        EXPECT_TRUE (midi->openOutputs());
        // The opened ports equal the controller ports found, so the keyboard was not opened.
        EXPECT_EQ (midi->getOpenedPorts(), midi->listControllerPorts()) << "the keyboard is not one of them";
        EXPECT_EQ (midi->getOpenedPorts().inputs.size(), 3);
        EXPECT_EQ (ports.countOpenInputs(), 3);
        EXPECT_EQ (ports.countOpenOutputs(), 3);
        // Inputs are started once they are opened, so they deliver what arrives on them.
        EXPECT_TRUE (ports.findOpenInput ("in1")->started);
        EXPECT_TRUE (midi->isControlOutputOpen());

        // closePorts closes all six ports, marks the control output closed and empties the list of
        // opened ports.
        midi->closePorts();
        EXPECT_EQ (ports.countOpenInputs(), 0);
        EXPECT_EQ (ports.countOpenOutputs(), 0);
        EXPECT_FALSE (midi->isControlOutputOpen());
        EXPECT_TRUE (midi->getOpenedPorts().isEmpty());
    }

    TEST_F (LinkFixture, FailsWithAMissingInput)
    {
        ports.addInput ("Quorvel Controller", "in1");
        ports.addInput ("MIDIIN3 (Quorvel Controller)", "in3");
        EXPECT_FALSE (midi->openInputs());
        // The failure here is a missing slot, and wasPortHeldElsewhere reports false for it.
        EXPECT_FALSE (midi->wasPortHeldElsewhere());
    }

    TEST_F (LinkFixture, FailsWithTwoControllers)
    {
        ports.addController ("a");
        ports.addController ("b");
        // With two ports per slot, each open fails as a whole, though ports stay open.
        EXPECT_FALSE (midi->openInputs());
        EXPECT_FALSE (midi->openOutputs());
        // The later port of each pair stays in its slot.
        EXPECT_EQ (ports.countOpenInputs(), 3);
        EXPECT_NE (ports.findOpenInput ("in1b"), nullptr);
        EXPECT_EQ (ports.findOpenInput ("in1a"), nullptr);
    }

    TEST_F (LinkFixture, APortThatFailsToOpenEndsTheScan)
    {
        ports.addController();
        // failToOpen makes the fake refuse in2, the middle input, so in1 is already open when the
        // scan stops.
        ports.failToOpen ("in2");
        EXPECT_FALSE (midi->openInputs());
        EXPECT_NE (ports.findOpenInput ("in1"), nullptr);
        EXPECT_EQ (ports.findOpenInput ("in3"), nullptr) << "the scan stops at the failing port";
    }

    TEST_F (LinkFixture, ReopeningReplacesPortsSlotBySlot)
    {
        connect();
        // Opening again while everything is open goes through each slot once more and still
        // succeeds.
        EXPECT_TRUE (midi->openInputs());
        EXPECT_TRUE (midi->openOutputs());
        // Each old port was deleted when its replacement took the slot.
        EXPECT_EQ (ports.countOpenInputs(), 3);
        EXPECT_EQ (ports.countOpenOutputs(), 3);
        EXPECT_TRUE (ports.findOpenInput ("in3")->started);
    }

    TEST_F (LinkFixture, ReopeningClosesEachOldPortBeforeItsReplacementOpens)
    {
        // A rawmidi device refuses a second user: opening the replacement first would fail.
        ports.setOneUserPerPort (true);
        connect();
        EXPECT_TRUE (midi->openInputs());
        EXPECT_TRUE (midi->openOutputs());
        // reopenPorts does the same for all six ports and must also succeed with one user per
        // port.
        EXPECT_TRUE (midi->reopenPorts());
        EXPECT_EQ (ports.countOpenInputs(), 3);
        EXPECT_EQ (ports.countOpenOutputs(), 3);
        EXPECT_TRUE (ports.findOpenInput ("in3")->started);

        midi->requestDeviceInfo();
        // The reopened control output sends; exactly one frame shows no marker went ahead of the
        // request.
        EXPECT_EQ (sentOnControl().size(), 1u);
    }

    TEST_F (LinkFixture, RequestsCarryTheirExactBytes)
    {
        connect();

        struct Case { std::function<void (Midi&)> request; SysExBytes::Bytes expected; };
        // Each request is a command pair followed by its number arguments as single data bytes, in
        // call order: 35 becomes 0x23 and bank 11 becomes 0x0B. updateSnapshot puts its text after
        // the two numbers.
        const std::vector<Case> cases {
            { [] (Midi& m) { m.requestDeviceInfo(); },           SysExBytes::frame ({ 0x02, 0x7F }) },
            { [] (Midi& m) { m.requestPreset(); },               SysExBytes::frame ({ 0x02, 0x01 }) },
            { [] (Midi& m) { m.requestSnapshotList(); },         SysExBytes::frame ({ 0x02, 0x05 }) },
            { [] (Midi& m) { m.requestMemoryInfo(); },           SysExBytes::frame ({ 0x02, 0x7E }) },
            { [] (Midi& m) { m.requestUpdateMode(); },           SysExBytes::frame ({ 0x7F, 0x7F }) },
            { [] (Midi& m) { m.removeSnapshot (2, 35); },        SysExBytes::frame ({ 0x05, 0x06, 0x02, 0x23 }) },
            { [] (Midi& m) { m.moveSnapshot (1, 4, 1, 9); },     SysExBytes::frame ({ 0x06, 0x06, 0x01, 0x04, 0x01, 0x09 }) },
            { [] (Midi& m) { m.selectSnapshotBank (11); },       SysExBytes::frame ({ 0x7E, 0x04, 0x0B }) },
            { [] (Midi& m) { m.updateSnapshot (3, 7, "{}"); },   SysExBytes::frame ({ 0x04, 0x06, 0x03, 0x07 }, "{}") },
            // Numbers beyond a data byte go out as 0x7F, a place that does not
            // exist, never as another bank or a byte that breaks the frame.
            { [] (Midi& m) { m.selectSnapshotBank (0x105); },    SysExBytes::frame ({ 0x7E, 0x04, 0x7F }) },
            { [] (Midi& m) { m.removeSnapshot (-1, 0x80); },     SysExBytes::frame ({ 0x05, 0x06, 0x7F, 0x7F }) },
        };

        for (size_t i = 0; i < cases.size(); ++i)
        {
            // Nothing asked before is open (no answer comes here), so no marker goes first.
            midi->getAnswers().connectionLost();
            cases[i].request (*midi);
            const auto sent = sentOnControl();
            // Exactly one frame per request, so no marker or repeat went out with it.
            ASSERT_EQ (sent.size(), 1u) << "case " << i;
            EXPECT_EQ (sent[0], cases[i].expected) << "case " << i;
        }

        // One frame spelt out byte by byte, independent of the helper above.
        midi->requestDeviceInfo();
        EXPECT_EQ (sentOnControl(), (std::vector<SysExBytes::Bytes> { { 0xF0, 0x00, 0x22, 0x51, 0x02, 0x7F, 0xF7 } }));
    }

    TEST_F (LinkFixture, TextPayloadsCarryAllTheirUtf8Bytes)
    {
        // The encoding is set before connecting, so this test does not depend on the platform
        // default checked in LinkTextEncoding.
        midi->setTextEncoding (Midi::TextEncoding::rawUtf8);
        connect();

        midi->updateSnapshot (0, 0, juce::String ("x").paddedRight ('x', 60));
        auto sent = sentOnControl();
        ASSERT_EQ (sent.size(), 1u);
        // 69 bytes is F0, the three maker bytes, the four command and number bytes, the 60
        // characters and F7.
        EXPECT_EQ (sent[0].size(), 69u);

        const auto text = juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"));
        midi->updateSnapshot (0, 1, text);
        sent = sentOnControl();
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0], SysExBytes::frame ({ 0x04, 0x06, 0x00, 0x01 }, text));
        // length() counts characters, not bytes; because some characters take several UTF-8 bytes,
        // the frame must be longer than a frame sized by character count.
        EXPECT_GT (sent[0].size(), static_cast<size_t> (1 + 3 + 4 + text.length() + 1));
    }

    // "Load preset" reads the file with PresetTransfers::readPresetFile and sends
    // its text: the file's bytes, written here as bytes, go out unchanged between
    // the frame's header and its end.
    // The controller answers in the order it gets the requests, so a request
    // sent after an upload has started must never overtake it on the wire,
    // though the upload goes out on a thread of its own.
    TEST_F (LinkFixture, ARequestAfterABackgroundUploadNeverOvertakesIt)
    {
        connect();
        // Fifty rounds, because the two sends could only swap through timing, so a single round
        // would show little.
        for (int round = 0; round < 50; ++round)
        {
            midi->getAnswers().connectionLost();   // no marker before the upload
            // The returned handle reports through isFinished when the upload's own thread has sent
            // it.
            const auto send = midi->uploadPresetTextInBackground ("{}");
            ASSERT_NE (send, nullptr);
            // Issued at once, while the upload thread may not have sent yet.
            midi->requestSnapshotList();
            // Polls for up to ten seconds in 1 ms sleeps. isFinished is asserted afterwards, so a
            // hung upload fails the test instead of blocking it.
            const auto deadline = juce::Time::getMillisecondCounter() + 10000;
            while (! send->isFinished() && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (1);
            ASSERT_TRUE (send->isFinished());
            EXPECT_EQ (sentOnControl(), (std::vector<SysExBytes::Bytes> { SysExBytes::frame ({ 0x01, 0x01 }, "{}"),
                                                                           SysExBytes::frame ({ 0x02, 0x05 }) })) << "round " << round;
        }
    }

    TEST_F (LinkFixture, UploadSendsTheFileUnchangedInOneMessage)
    {
        midi->setTextEncoding (Midi::TextEncoding::rawUtf8);
        connect();

        // The upload frame starts with F0, the three maker bytes and the command pair 0x01 0x01;
        // the file's bytes follow and F7 ends it.
        const SysExBytes::Bytes header { 0xF0, 0x00, 0x22, 0x51, 0x01, 0x01 };
        struct Case { const char* name; SysExBytes::Bytes file; };
        // The contents are not validated. An empty file, text that is not valid JSON, CR LF line
        // ends, tabs and multi-byte characters all go out as they are, and the expected frame is
        // built from the file bytes themselves.
        const Case cases[] = {
            { "empty", {} },
            { "not checked", { '{', '"', 'n', '"', ':', ' ', '"', 'C', 'a', 'f', 0xC3, 0xA9, '"', ',', 'x', '}' } },
            { "line ends and tabs", { '{', '\r', '\n', '\t', '"', 'a', '"', ':', '1', '\r', '\n', '}', '\n' } },
            { "three- and four-byte characters", { '[', '"', 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x8E, 0xB9, '"', ']' } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            juce::TemporaryFile preset (".qpr");
            {
                juce::FileOutputStream stream (preset.getFile());
                ASSERT_TRUE (stream.openedOk());
                // Nothing is written for the empty case, which leaves the file empty.
                if (! c.file.empty())
                {
                    ASSERT_TRUE (stream.write (c.file.data(), c.file.size()));
                }
            }

            const auto text = PresetTransfers::readPresetFile (preset.getFile());
            // Even an empty file gives a value; only the missing file at the end gives none.
            ASSERT_TRUE (text.has_value());
            // The upload is sent at once, so the frame is already recorded when sentOnControl
            // drains it.
            midi->uploadPresetText (*text);

            auto expected = header;
            expected.insert (expected.end(), c.file.begin(), c.file.end());
            expected.push_back (0xF7);
            EXPECT_EQ (sentOnControl(), std::vector<SysExBytes::Bytes> { expected });
        }

        EXPECT_FALSE (PresetTransfers::readPresetFile (juce::File ("/nonexistent/preset.qpr")).has_value());
    }

    TEST (LinkTextEncoding, OnlyLinuxEscapesByDefault)
    {
       #if JUCE_LINUX
        // Linux links escape text by default; every other platform sends raw UTF-8.
        EXPECT_EQ (Midi::platformTextEncoding, Midi::TextEncoding::asciiEscapes);
       #else
        EXPECT_EQ (Midi::platformTextEncoding, Midi::TextEncoding::rawUtf8);
       #endif

        RecordingHandler handler;
        FakeMidiPortSystem ports;
        // A new Midi starts with the platform's encoding.
        EXPECT_EQ (Midi (handler, ports).getTextEncoding(), Midi::platformTextEncoding);
    }

    TEST_F (LinkFixture, EscapedTextsKeepEveryByteBelow0x80)
    {
        midi->setTextEncoding (Midi::TextEncoding::asciiEscapes);
        connect();

        const auto name = juce::String::fromUTF8 ("{\"name\":\"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x8e\xb9\"}");
        const juce::String escapedName = "{\"name\":\"Gr\\u00fc\\u00dfe \\u20ac \\ud83c\\udfb9\"}";
        juce::TemporaryFile preset (".qpr");
        ASSERT_TRUE (preset.getFile().replaceWithText (juce::String::fromUTF8 ("{\"name\": \"Caf\xc3\xa9\"}")));

        midi->updateSnapshot (3, 7, name);
        // In this encoding even the preset file's text is escaped, unlike the unchanged bytes of
        // the raw UTF-8 upload test.
        midi->uploadPresetText (*PresetTransfers::readPresetFile (preset.getFile()));
        // This body already holds the maker identifier and command bytes, showing that
        // sendSysExWithText applies the same escaping as the named requests.
        juce::Array<juce::uint8> body { makerIdentifier[0], makerIdentifier[1], makerIdentifier[2], 0x04, 0x06, 0x7F };
        midi->sendSysExWithText (body, juce::String::fromUTF8 ("\xc3\xa9"));
        // Plain ASCII text passes through unchanged.
        midi->updateSnapshot (0, 0, "plain ASCII");

        const auto sent = sentOnControl();
        ASSERT_EQ (sent.size(), 4u);
        EXPECT_EQ (sent[0], SysExBytes::frame ({ 0x04, 0x06, 0x03, 0x07 }, escapedName));
        EXPECT_EQ (sent[1], SysExBytes::frame ({ 0x01, 0x01 }, "{\"name\": \"Caf\\u00e9\"}"));
        EXPECT_EQ (sent[2], SysExBytes::frame ({ 0x04, 0x06, 0x7F }, "\\u00e9"));
        EXPECT_EQ (sent[3], SysExBytes::frame ({ 0x04, 0x06, 0x00, 0x00 }, "plain ASCII"));

        // Checks every byte between F0 and F7. Each must be below 0x80, as SysEx data bytes must
        // be.
        for (size_t i = 0; i < sent.size(); ++i)
            for (size_t b = 1; b + 1 < sent[i].size(); ++b)
                EXPECT_LT (sent[i][b], 0x80) << "message " << i << ", byte " << b;
    }

    TEST_F (LinkFixture, RequestsWhileClosedAreDroppedAndBodiesEmptied)
    {
        // No ports are open yet, so nothing reaches the fake.
        midi->requestDeviceInfo();
        midi->updateSnapshot (1, 2, "text");
        EXPECT_TRUE (ports.takeSent().empty());

        juce::Array<juce::uint8> body { 1, 2, 3 };
        // The body is taken by reference and emptied even though nothing could be sent.
        midi->sendSysEx (body);
        EXPECT_TRUE (body.isEmpty());

        connect();
        body = { 1, 2, 3 };
        // Once connected, the body is emptied again after being sent with its text appended.
        midi->sendSysExWithText (body, "abc");
        EXPECT_TRUE (body.isEmpty());
        EXPECT_EQ (ports.takeSent().size(), 1u);
    }

    TEST_F (LinkFixture, IncomingMessagesAreLabelledByPort)
    {
        connect();
        ports.findOpenInput ("in1")->deliver (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        ports.findOpenInput ("in2")->deliver (juce::MidiMessage::controllerEvent (2, 7, 64));
        ports.findOpenInput ("in3")->deliver (SysExBytes::message ({ 0x7F, 0x00 }, "booted"));

        // Messages reach the handler through the message loop, so the test pumps it until all
        // three have arrived.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return handler.calls.size() == 3; }));
        EXPECT_TRUE (handler.calls[0].startsWith ("midi:")) << handler.calls[0];
        // in1 and in2 give monitor lines labelled by port number. The log SysEx on in3, the
        // control port, becomes a log line instead.
        EXPECT_TRUE (handler.calls[0].contains (" 1,Note On,1,C3   100")) << handler.calls[0];
        EXPECT_TRUE (handler.calls[1].contains (" 2,Control Change,2,7 Volume   64")) << handler.calls[1];
        EXPECT_TRUE (handler.calls[2].startsWith ("log:")) << handler.calls[2];
        EXPECT_TRUE (handler.calls[2].endsWith (" booted")) << handler.calls[2];
    }

    // What an input drops for its length shows in the device's log, counted.
    TEST_F (LinkFixture, OversizedMessagesShowInTheLog)
    {
        connect();
        // A second link over its own fake ports supplies an input that belongs to none of this
        // link's slots.
        FakeMidiPortSystem otherPorts;
        otherPorts.addController();
        Midi other (handler, otherPorts);
        ASSERT_TRUE (other.openInputs());

        // In the log line, in3 is named "CTRL" and in1 "1". The figure in brackets is this link's
        // running count of dropped messages.
        midi->handleOversizedSysEx (ports.findOpenInput ("in3"), 3000000);
        midi->handleOversizedSysEx (otherPorts.findOpenInput ("in3"), 5); // not this link's
        // 2097153 is one byte over 2 MiB (2097152), so it is still reported.
        midi->handleOversizedSysEx (ports.findOpenInput ("in1"), 2097153);

        ASSERT_TRUE (MessagePump::runUntil ([&] { return handler.calls.size() == 2; }));
        // The extra 50 ms would catch a late third line caused by the other link's port.
        MessagePump::runFor (50);
        ASSERT_EQ (handler.calls.size(), 2);
        EXPECT_TRUE (handler.calls[0].startsWith ("log:")) << handler.calls[0];
        EXPECT_TRUE (handler.calls[0].endsWith (" Quorvelium dropped a message of 3000000 bytes from port CTRL: "
                                                "longer than the 2 MiB a message may have (1 so far).")) << handler.calls[0];
        EXPECT_TRUE (handler.calls[1].endsWith (" Quorvelium dropped a message of 2097153 bytes from port 1: "
                                                "longer than the 2 MiB a message may have (2 so far).")) << handler.calls[1];
        // The call from the other link's port did not count.
        EXPECT_EQ (midi->getOversizedMessagesDropped(), 2u);
    }

    TEST_F (LinkFixture, MessagesFromUnknownSourcesAreIgnored)
    {
        connect();
        FakeMidiPortSystem otherPorts;
        otherPorts.addController();
        Midi other (handler, otherPorts);
        ASSERT_TRUE (other.openInputs());

        // A port that belongs to another link is not one of this link's slots.
        midi->handleIncomingMidiMessage (otherPorts.findOpenInput ("in1"), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
        // A null source is ignored too.
        midi->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
        // runFor lets any posted message arrive before the check that nothing did.
        MessagePump::runFor (50);
        EXPECT_TRUE (handler.calls.isEmpty());
    }

    // A control-port answer travels as a posted message of its own: it must not
    // reach the handler once its link is gone.
    TEST_F (LinkFixture, MessagesPostedBeforeTheLinkGoesAreDropped)
    {
        // A link of its own, so it can be destroyed while the fixture's link stays untouched.
        auto link = std::make_unique<Midi> (handler, ports);
        ports.addController();
        ASSERT_TRUE (link->openInputs());

        // On the control port the answer is posted to the message loop; destroying the link before
        // the loop runs must drop it.
        ports.findOpenInput ("in3")->deliver (SysExBytes::message ({ 0x01, 0x7F }, "{}"));
        link.reset();
        MessagePump::runFor (50);
        EXPECT_TRUE (handler.calls.isEmpty());
    }

    TEST (MidiTimestamps, CountFromCreationAndWrapAt32Bits)
    {
        // timestampText(start, now) is now minus start in unsigned 32-bit arithmetic: 0x10 minus
        // 0xFFFFFF00 wraps to 0x110, which is 272, and 4 minus 5 wraps to 4294967295.
        EXPECT_EQ (Midi::timestampText (1000, 1000), "0");
        EXPECT_EQ (Midi::timestampText (1000, 3456), "2456");
        EXPECT_EQ (Midi::timestampText (0xFFFFFF00u, 0x00000010u), "272");   // counter wrapped
        EXPECT_EQ (Midi::timestampText (5, 4), "4294967295");
    }
}
