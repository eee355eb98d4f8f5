/*
 * Drives MessageDispatcher::dispatch directly with control-port SysEx and checks what reaches the
 * RecordingHandler and what requests go back out. The fixture opens one fake controller through
 * Midi, so dispatch has open ports to answer on. Incoming frames are built with SysExBytes.
 * Handler calls are recorded in arrival order as "kind:payload" strings. requestsSent() drains the
 * fake's sent frames and reduces each to the hex of its command pair, so a device-info request
 * reads "02 7f". The acknowledgement and notice tests rely on Midi's answer queue, shared between
 * sending and dispatch.
 */
#include "device/MessageDispatcher.h"
#include "device/Midi.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

namespace
{
    struct DispatcherFixture : public ::testing::Test
    {
        RecordingHandler handler;
        FakeMidiPortSystem ports;
        Midi midi { handler, ports };

        void SetUp() override
        {
            // Opening every port first gives dispatch a control output, so answers that trigger
            // requests can actually send them.
            ports.addController();
            ASSERT_TRUE (midi.openInputs());
            ASSERT_TRUE (midi.openOutputs());
        }

        void control (const juce::MidiMessage& message)
        {
            // The "1234" passed here is the text that appears before each log line's payload in
            // the expectations below.
            MessageDispatcher::dispatch (midi, handler, message, "1234");
        }

        juce::StringArray requestsSent()
        {
            juce::StringArray names;
            for (auto& sent : ports.takeSent())
            {
                const auto bytes = SysExBytes::of (sent.message);
                // Offset 4 skips F0 and the three maker bytes. The two bytes taken are the command
                // and sub-command, hex-formatted with a space between them.
                names.add (juce::String::toHexString (bytes.data() + 4, 2));
            }
            return names;
        }
    };

    TEST_F (DispatcherFixture, DataMessagesReachTheirHandlers)
    {
        struct Case { juce::uint8 sub; const char* expected; };
        // Command 0x01 carries data. Sub-commands 0x00 and 0x01 both reach the preset handler,
        // 0x05 the snapshot list, 0x7E memory and 0x7F device info. The JSON payload is passed on
        // unchanged as text.
        const Case cases[] = {
            { 0x00, "preset:{\"name\":\"A\"}" },
            { 0x01, "preset:{\"name\":\"A\"}" },
            { 0x05, "snapshots:{\"name\":\"A\"}" },
            { 0x7E, "memory:{\"name\":\"A\"}" },
            { 0x7F, "info:{\"name\":\"A\"}" },
        };

        for (const auto& c : cases)
        {
            // The recorder is cleared each round, so every case must produce exactly one call.
            handler.calls.clear();
            control (SysExBytes::message ({ 0x01, c.sub }, "{\"name\":\"A\"}"));
            EXPECT_EQ (handler.calls, juce::StringArray (c.expected)) << int (c.sub);
        }
    }

    TEST_F (DispatcherFixture, MusicalPortsOnlyFeedTheMonitor)
    {
        ports.findOpenInput ("in1")->deliver (juce::MidiMessage::noteOn (3, 61, (juce::uint8) 90));
        // A SysEx with our maker identifier on a musical port is only shown.
        ports.findOpenInput ("in2")->deliver (SysExBytes::message ({ 0x7E, 0x01 }));
        // The monitor lines are checked only after deliverMusicalMessages, which is what brings
        // them to the handler in this test.
        midi.deliverMusicalMessages();

        ASSERT_EQ (handler.calls.size(), 2);
        EXPECT_TRUE (handler.calls[0].startsWith ("midi:")) << handler.calls[0];
        // The line ends with the port number, type, channel, note name and velocity; note 61 on
        // channel 3 reads C#3.
        EXPECT_TRUE (handler.calls[0].endsWith (" 1,Note On,3,C#3   90")) << handler.calls[0];
        EXPECT_TRUE (handler.calls[1].contains (" 2,SysEx,,ID 00 ")) << handler.calls[1]; // our three-byte maker ID
        EXPECT_TRUE (handler.calls[1].contains (" bytes: 240 ")) << handler.calls[1];
        // The same frame on the control port would count as an acknowledgement; on a musical port
        // it triggers no request.
        EXPECT_TRUE (requestsSent().isEmpty());
    }

    // Each acknowledgement goes to the request it answers: the first at once,
    // the second once the marker sent between them is answered.
    TEST_F (DispatcherFixture, AcknowledgementsReachTheWaitingRequestsInOrder)
    {
        juce::StringArray received;
        for (const auto* name : { "first", "second" })
        {
            // The second move goes out while the first is still unanswered, so Midi first sends a
            // device-info request ("02 7f") as a marker between them.
            ASSERT_TRUE (midi.moveSnapshot (0, 1, 0, 2));
            // Each callback records which request it belongs to and whether the answer was an ack
            // (sub-command 0x01) or a nack (0x00).
            midi.getAnswers().expect (0, [&received, name] (AnswerQueue::Answer answer)
                                      { received.add (juce::String (name) + (answer == AnswerQueue::Answer::ack ? " ack" : " nack")); });
        }
        EXPECT_EQ (requestsSent(), juce::StringArray ({ "06 06", "02 7f", "06 06" }));

        // The first ack goes straight to the first request; the second request still waits behind
        // the marker.
        control (SysExBytes::message ({ 0x7E, 0x01 }));
        EXPECT_EQ (received, juce::StringArray ({ "first ack" }));
        // The info answer settles the marker and also reaches the handler as an ordinary info
        // call.
        control (SysExBytes::message ({ 0x01, 0x7F }, "{}"));
        // 0x7E 0x00 is a nack, and now that the marker is settled it goes to the second request.
        control (SysExBytes::message ({ 0x7E, 0x00 }));
        control (SysExBytes::message ({ 0x7E, 0x01 })); // nobody waits for this one
        EXPECT_EQ (received, juce::StringArray ({ "first ack", "second nack" }));
        // The surplus ack is dropped without error, and no callback is left waiting.
        EXPECT_EQ (midi.getAnswers().countWaiting(), 0);
        EXPECT_EQ (handler.calls, juce::StringArray ({ "info:{}" }));
    }

    TEST_F (DispatcherFixture, NoticesMakeTheirRequestsInOrder)
    {
        // Notice 0x02 asks for memory, preset and snapshot list in that order. Answers come back
        // in request order, so the order is part of the contract.
        control (SysExBytes::message ({ 0x7E, 0x02 }));
        EXPECT_EQ (requestsSent(), juce::StringArray ({ "02 7e", "02 01", "02 05" }));

        // While the list's read is out, a snapshot notice waits for its answer.
        control (SysExBytes::message ({ 0x7E, 0x03 }));
        EXPECT_TRUE (requestsSent().isEmpty());
        // The list answer ends the outstanding read, and the read the snapshot notice held back
        // goes out now.
        control (SysExBytes::message ({ 0x01, 0x05 }, "[]"));
        EXPECT_EQ (requestsSent(), juce::StringArray ({ "02 05" }));
    }

    TEST_F (DispatcherFixture, BankNoticeNeedsAValidBankByte)
    {
        // Only the third byte names the bank, passed on in decimal. A missing byte, 0x0C and 0x7F
        // give no call. 0x7F is also what Midi sends for a bank number that does not fit a data
        // byte, so it must be rejected here.
        control (SysExBytes::message ({ 0x7E, 0x04, 0x03 }));
        control (SysExBytes::message ({ 0x7E, 0x04 }));          // no bank byte
        control (SysExBytes::message ({ 0x7E, 0x04, 0x0B }));
        control (SysExBytes::message ({ 0x7E, 0x04, 0x0C }));    // bank 13 does not exist
        control (SysExBytes::message ({ 0x7E, 0x04, 0x7F }));
        EXPECT_EQ (handler.calls, juce::StringArray ({ "bank:3", "bank:11" }));
    }

    TEST_F (DispatcherFixture, LogMessagesBecomeTimestampedLines)
    {
        control (SysExBytes::message ({ 0x7F, 0x00 }, "pot 3, value 64"));
        // An empty log payload still gives a line: the timestamp and its separating space with
        // nothing after.
        control (SysExBytes::message ({ 0x7F, 0x00 }));
        EXPECT_EQ (handler.calls, juce::StringArray ({ "log:1234 pot 3, value 64", "log:1234 " }));
    }

    TEST_F (DispatcherFixture, DropsWhatIsNotOurs)
    {
        // Each case fails a different check: a channel message, another maker identifier, frames
        // too short to hold a command pair, an unknown command or sub-command, and sub-command
        // 0x01 under 0x7F, which is not a log message.
        const std::vector<juce::MidiMessage> dropped {
            juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),                       // not SysEx on the control port
            SysExBytes::raw ({ 0xF0, 0x00, 0x22, 0x52, 0x01, 0x7F, 0x7B, 0x7D, 0xF7 }), // other maker identifier
            SysExBytes::raw ({ 0xF0, 0x00, 0x22, 0x51, 0x01, 0xF7 }),                   // truncated: 4 data bytes
            SysExBytes::raw ({ 0xF0, 0xF7 }),
            SysExBytes::raw ({ 0xF0, 0x00, 0xF7 }),
            SysExBytes::message ({ 0x01, 0x02 }, "{}"),                                 // unknown sub-command
            SysExBytes::message ({ 0x03, 0x01 }, "{}"),                                 // unknown command
            SysExBytes::message ({ 0x7F, 0x01 }, "x"),
        };

        for (const auto& message : dropped)
            control (message);

        EXPECT_TRUE (handler.calls.isEmpty()) << handler.calls.joinIntoString (" | ");
        // Dropped messages must not trigger requests either.
        EXPECT_TRUE (requestsSent().isEmpty());
    }

    TEST_F (DispatcherFixture, PayloadsOfAnySizeArriveWhole)
    {
        // A data answer with no payload still reaches its handler, with an empty text.
        control (SysExBytes::message ({ 0x01, 0x7F }));
        const auto big = juce::String::repeatedString ("0123456789abcdef", 65536);   // 1 MiB
        control (SysExBytes::message ({ 0x01, 0x05 }, big));

        ASSERT_EQ (handler.calls.size(), 2);
        EXPECT_EQ (handler.calls[0], "info:");
        // The ten extra characters are the "snapshots:" prefix, so no payload byte was lost or
        // cut.
        EXPECT_EQ (handler.calls[1].length(), big.length() + 10);
    }

    TEST_F (DispatcherFixture, InvalidUtf8StillReachesTheHandler)
    {
        // 0xC3 opens a two-byte UTF-8 sequence that the end byte cuts short. It arrives as U+FFFD,
        // the replacement character, instead of the whole message being dropped.
        control (SysExBytes::raw ({ 0xF0, 0x00, 0x22, 0x51, 0x7F, 0x00, 'o', 'k', 0xC3, 0xF7 }));
        ASSERT_EQ (handler.calls.size(), 1);
        EXPECT_EQ (handler.calls[0], "log:1234 ok" + juce::String::charToString (0xFFFD));
    }
}
