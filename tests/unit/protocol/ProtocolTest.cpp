/*
 * Checks the SysEx protocol layer in both directions. It checks the exact bytes of each request
 * builder and how ProtocolFrame::parse splits them, and the typed event ProtocolEvent makes from
 * each controller frame. It also checks malformed byte runs that must decode to nothing, UTF-8
 * payload decoding with replacement characters, and the escaping done by quoteJson. The tables
 * rely on one frame layout: F0, three maker bytes, command, sub-command, payload, F7. Escaped text
 * is read back through SafeJson, so the tests check that the output is valid as well as its bytes.
 */
#include "device/SafeJson.h"
#include "protocol/ProtocolEvent.h"
#include "protocol/ProtocolFrame.h"
#include "protocol/ProtocolRequests.h"
#include "protocol/quoteJson.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

namespace
{
    using Type = ProtocolEvent::Type;

    // Every request the app builds: its exact bytes, and what the controller's
    // side reads back from them.
    TEST (ProtocolRequests, EachRequestHasItsBytesAndReadsBack)
    {
        // Two UTF-8 bytes that form one non-ASCII character, used to show that an upload carries
        // its JSON text as raw UTF-8.
        const auto e = juce::String::fromUTF8 ("\xc3\xa9");
        // built is the message from the app's builder and expected is the whole frame from the
        // test helper, so both the framing and the payload are compared.
        struct Case { const char* name; juce::MidiMessage built; SysExBytes::Bytes expected; };
        // An empty upload still carries its command pair. The bank case with 300 shows that an
        // out-of-range number is held at 0x7F; masking it to seven bits would have given 44.
        const Case cases[] = {
            { "upload", ProtocolRequests::uploadPreset ("{\"n\":\"" + e + "\"}"), SysExBytes::frame ({ 0x01, 0x01 }, "{\"n\":\"" + e + "\"}") },
            { "empty upload", ProtocolRequests::uploadPreset ({}), SysExBytes::frame ({ 0x01, 0x01 }) },
            { "preset", ProtocolRequests::requestPreset(), SysExBytes::frame ({ 0x02, 0x01 }) },
            { "snapshot list", ProtocolRequests::requestSnapshotList(), SysExBytes::frame ({ 0x02, 0x05 }) },
            { "memory", ProtocolRequests::requestMemoryInfo(), SysExBytes::frame ({ 0x02, 0x7E }) },
            { "device info", ProtocolRequests::requestDeviceInfo(), SysExBytes::frame ({ 0x02, 0x7F }) },
            { "update", ProtocolRequests::updateSnapshot (11, 35, "{}"), SysExBytes::frame ({ 0x04, 0x06, 11, 35 }, "{}") },
            { "remove", ProtocolRequests::removeSnapshot (3, 0), SysExBytes::frame ({ 0x05, 0x06, 3, 0 }) },
            { "move", ProtocolRequests::moveSnapshot (1, 2, 3, 4), SysExBytes::frame ({ 0x06, 0x06, 1, 2, 3, 4 }) },
            { "bank", ProtocolRequests::selectSnapshotBank (7), SysExBytes::frame ({ 0x7E, 0x04, 7 }) },
            { "bank out of range stays a data byte", ProtocolRequests::selectSnapshotBank (300), SysExBytes::frame ({ 0x7E, 0x04, 0x7F }) },
            { "update mode", ProtocolRequests::requestUpdateMode(), SysExBytes::frame ({ 0x7F, 0x7F }) },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Compares the builder's bytes with the helper's frame, byte for byte, including F0
            // and F7.
            EXPECT_EQ (SysExBytes::of (c.built), c.expected);

            // Reads the message back as the controller would, so the header fields must match the
            // layout used to build expected.
            const auto frame = ProtocolFrame::parse (c.built);
            ASSERT_TRUE (frame.has_value());
            EXPECT_TRUE (frame->hasOurMaker());
            // Indexes 4 and 5 of the expected frame are the command and sub-command, after F0 and
            // the three maker bytes.
            EXPECT_EQ (frame->command, c.expected[4]);
            EXPECT_EQ (frame->subCommand, c.expected[5]);
            // The payload is everything between the sub-command and the closing F7, so it is
            // compared with expected[6] up to, but not including, the last byte.
            EXPECT_EQ (SysExBytes::Bytes (static_cast<const juce::uint8*> (frame->payload.getData()),
                                          static_cast<const juce::uint8*> (frame->payload.getData()) + frame->payload.getSize()),
                       SysExBytes::Bytes (c.expected.begin() + 6, c.expected.end() - 1));
        }
    }

    // Every frame the controller sends, built as the virtual controller builds
    // it and decoded as the app decodes it.
    TEST (ProtocolEvent, EachControllerFrameDecodesToItsEvent)
    {
        const auto e = juce::String::fromUTF8 ("\xc3\xa9");
        // bank is -1 for every event that carries no bank number, and text is empty for status
        // events without a payload.
        struct Case { const char* name; std::uint8_t command, subCommand; SysExBytes::Bytes payload; Type type; juce::String text; int bank; };
        // Banks 0 and 11 are the edges accepted here. The broken log line shows that a cut-off
        // UTF-8 sequence becomes U+FFFD instead of making the frame fail.
        const Case cases[] = {
            { "unasked preset", Command::data, Kind::presetUnasked, { '{', '}' }, Type::presetUnasked, "{}", -1 },
            { "preset", Command::data, Kind::preset, { '{', '}' }, Type::presetAnswer, "{}", -1 },
            { "snapshot list", Command::data, Kind::snapshotList, { '[', ']' }, Type::snapshotList, "[]", -1 },
            { "memory", Command::data, Kind::memory, { '1' }, Type::memoryReport, "1", -1 },
            { "device info, UTF-8", Command::data, Kind::deviceInfo, { 0xC3, 0xA9 }, Type::deviceInfo, e, -1 },
            { "Nack", Command::status, Status::rejected, {}, Type::nack, {}, -1 },
            { "Ack", Command::status, Status::accepted, {}, Type::ack, {}, -1 },
            { "change notice", Command::status, Status::changed, {}, Type::changeNotice, {}, -1 },
            { "snapshot notice", Command::status, Status::snapshotsChanged, {}, Type::snapshotNotice, {}, -1 },
            { "first bank", Command::status, Status::bank, { 0 }, Type::bankChange, {}, 0 },
            { "last bank", Command::status, Status::bank, { 11 }, Type::bankChange, {}, 11 },
            { "log line", Command::system, SystemCommand::log, { 'o', 'k' }, Type::logLine, "ok", -1 },
            { "log line, broken UTF-8", Command::system, SystemCommand::log, { 'o', 0xC3 }, Type::logLine, "o" + juce::String::charToString (0xFFFD), -1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Frames are built with the same helper the controller side uses, so only the app's
            // decoding is under test.
            const auto message = ProtocolFrame::build (c.command, c.subCommand, c.payload.data(), c.payload.size());
            const auto event = ProtocolEvent::decode (message);
            ASSERT_TRUE (event.has_value());
            EXPECT_EQ (event->type, c.type);
            EXPECT_EQ (event->text, c.text);
            EXPECT_EQ (event->bank, c.bank);
            // typeOf must report the same type as the full decode for every case.
            EXPECT_EQ (ProtocolEvent::typeOf (message), std::optional<Type> (c.type));
        }
    }

    // These byte runs each fail one check: a missing start or end byte, a frame too short for both
    // command bytes, a foreign maker, an unknown command or kind, a request frame, or a bank frame
    // whose byte is missing or is 12, one past the last bank, 11, accepted above.
    TEST (ProtocolEvent, MalformedFramesDecodeToNothing)
    {
        struct Case { const char* name; SysExBytes::Bytes bytes; };
        const Case cases[] = {
            { "empty", {} },
            { "only the status bytes", { 0xF0, 0xF7 } },
            { "short: no sub-command", { 0xF0, 0x00, 0x22, 0x51, 0x7E, 0xF7 } },
            { "no F7", { 0xF0, 0x00, 0x22, 0x51, 0x7E, 0x01 } },
            { "no F7 after a payload", { 0xF0, 0x00, 0x22, 0x51, 0x7F, 0x00, 'o', 'k' } },
            { "no F0", { 0x00, 0x22, 0x51, 0x7E, 0x01, 0xF7 } },
            { "wrong maker", { 0xF0, 0x00, 0x20, 0x29, 0x7E, 0x01, 0xF7 } },
            { "unknown command", { 0xF0, 0x00, 0x22, 0x51, 0x03, 0x01, 0xF7 } },
            { "unknown data kind", { 0xF0, 0x00, 0x22, 0x51, 0x01, 0x06, 0xF7 } },
            { "unknown status", { 0xF0, 0x00, 0x22, 0x51, 0x7E, 0x05, 0xF7 } },
            { "a request is no event", { 0xF0, 0x00, 0x22, 0x51, 0x02, 0x01, 0xF7 } },
            { "bank without its byte", { 0xF0, 0x00, 0x22, 0x51, 0x7E, 0x04, 0xF7 } },
            { "bank 13", { 0xF0, 0x00, 0x22, 0x51, 0x7E, 0x04, 12, 0xF7 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Goes through the pointer-and-length overload of decode, which takes raw runs such as
            // an empty one or one without F0.
            EXPECT_FALSE (ProtocolEvent::decode (c.bytes.data(), c.bytes.size()).has_value());
        }

        // The frame itself is read only when it is whole, whatever its maker.
        const SysExBytes::Bytes noEnd { 0xF0, 0x00, 0x22, 0x51, 0x7E, 0x01 };
        EXPECT_FALSE (ProtocolFrame::parse (noEnd.data(), noEnd.size()).has_value());
        const SysExBytes::Bytes otherMaker { 0xF0, 0x00, 0x20, 0x29, 0x7E, 0x01, 0xF7 };
        // parse checks only the framing, so a whole frame from another maker is read; hasOurMaker
        // and headerOf are what tell it apart.
        const auto frame = ProtocolFrame::parse (otherMaker.data(), otherMaker.size());
        ASSERT_TRUE (frame.has_value());
        EXPECT_FALSE (frame->hasOurMaker());
        EXPECT_FALSE (ProtocolFrame::headerOf (SysExBytes::raw (otherMaker)).has_value());
    }

    // decodeText keeps valid UTF-8 and puts U+FFFD where bytes do not form a valid sequence. The
    // expected strings show that the overlong pair and the encoded surrogate get one replacement
    // per byte, and the lone 0xC3 at the end gets one.
    TEST (PayloadDecoding, KeepsValidTextAndReplacesBrokenBytes)
    {
        struct Case { std::vector<juce::uint8> bytes; juce::String expected; };
        const juce::String replacement = juce::String::charToString (0xFFFD);
        const Case cases[] = {
            { {}, {} },
            { { 'a', 'b' }, "ab" },
            { { 0xC3, 0xA9 }, juce::String::charToString (0xE9) },
            { { 0xE2, 0x82, 0xAC }, juce::String::charToString (0x20AC) },
            { { 'a', 0xC3 }, "a" + replacement },                         // cut-off sequence at the end
            { { 0xFF, 'b' }, replacement + "b" },                         // byte that never starts a sequence
            { { 0xC0, 0xAF }, replacement + replacement },                // overlong
            { { 0xED, 0xA0, 0x80 }, replacement + replacement + replacement }, // surrogate
            { { 0x80 }, replacement },
        };

        for (const auto& c : cases)
            EXPECT_EQ (ProtocolFrame::decodeText (c.bytes.data(), static_cast<int> (c.bytes.size())), c.expected);
    }

    TEST (QuoteJson, EscapesOnlyWhatJsonNeedsAndReadsBack)
    {
        struct Case { const char* name; juce::String text; const char* expected; };
        const Case cases[] = {
            { "empty", {}, "\"\"" },
            { "plain", "Verse A", "\"Verse A\"" },
            { "quotes", "say \"hi\"", "\"say \\\"hi\\\"\"" },
            { "backslash", "a\\b", "\"a\\\\b\"" },
            { "backslash before an a", "\\a", "\"\\\\a\"" },
            { "newline, return, tab", "1\n2\r3\t", "\"1\\n2\\r3\\t\"" },
            { "other controls", juce::String::charToString (1) + juce::String::charToString (7) + juce::String::charToString (0x1F),
              "\"\\u0001\\u0007\\u001f\"" },
            { "DEL and slash stay", juce::String::charToString (0x7F) + "/", "\"\x7f/\"" },
            { "non-ASCII stays UTF-8", juce::String::fromUTF8 ("Ch\xc3\xb6r \xf0\x9f\x8e\xb9"), "\"Ch\xc3\xb6r \xf0\x9f\x8e\xb9\"" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto quoted = quoteJson (c.text);
            EXPECT_EQ (quoted, juce::String::fromUTF8 (c.expected));

            juce::var back;
            // Wrapping the quoted string in an array gives SafeJson a complete document. Reading
            // element 0 back proves that the escaping is valid JSON and restores the original
            // text.
            ASSERT_TRUE (SafeJson::parse ("[" + quoted + "]", back).wasOk()) << quoted;
            EXPECT_EQ (back[0].toString(), c.text);
        }

        // Every ASCII character reads back as itself.
        for (int c = 1; c < 0x80; ++c)
        {
            // Each character from 1 to 0x7F sits between x and y, so an escape that swallowed a
            // neighbour would show up. Character 0 is not covered.
            const auto text = "x" + juce::String::charToString ((juce::juce_wchar) c) + "y";
            juce::var back;
            ASSERT_TRUE (SafeJson::parse ("[" + quoteJson (text) + "]", back).wasOk()) << c;
            EXPECT_EQ (back[0].toString(), text) << c;
        }
    }
}
