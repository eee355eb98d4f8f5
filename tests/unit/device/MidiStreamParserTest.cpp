#include "device/MidiStreamParser.h"

#include <gtest/gtest.h>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    struct Parsed
    {
        std::vector<Bytes> messages;
        std::vector<size_t> cuts;
    };

    // Feeds the stream in pieces of `pieceSize` bytes, as reads of any size deliver it.
    Parsed parse (const Bytes& stream, size_t pieceSize)
    {
        Parsed result;
        MidiStreamParser parser ([&result] (const juce::MidiMessage& m)
                                 { result.messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize()); });
        parser.onCutSysEx = [&result] (size_t bytes) { result.cuts.push_back (bytes); };

        for (size_t i = 0; i < stream.size(); i += pieceSize)
            parser.push (stream.data() + i, std::min (pieceSize, stream.size() - i));
        parser.finish();
        return result;
    }

    TEST (MidiStreamParser, SplitsAStreamIntoMessagesWhateverTheReadSizes)
    {
        struct Case { const char* name; Bytes stream; std::vector<Bytes> expected; std::vector<size_t> cuts; };
        const Case cases[] = {
            { "note, running status, program change", { 0x90, 60, 100, 62, 0, 0xc1, 5 },
              { { 0x90, 60, 100 }, { 0x90, 62, 0 }, { 0xc1, 5 } }, {} },
            { "SysEx with a clock inside it", { 0xf0, 1, 2, 0xf8, 3, 0xf7 },
              { { 0xf8 }, { 0xf0, 1, 2, 3, 0xf7 } }, {} },
            { "a SysEx cut by a note is dropped and reported", { 0xf0, 1, 2, 3, 0x80, 60, 0 },
              { { 0x80, 60, 0 } }, { 4 } },
            { "a SysEx cut by another SysEx", { 0xf0, 1, 0xf0, 2, 0xf7 },
              { { 0xf0, 2, 0xf7 } }, { 2 } },
            { "running status ends at a SysEx", { 0x90, 60, 100, 0xf0, 0xf7, 61, 100 },
              { { 0x90, 60, 100 }, { 0xf0, 0xf7 } }, {} },
            { "stray data and a lone F7 are ignored", { 5, 6, 0xf7, 0xb0, 7, 127 },
              { { 0xb0, 7, 127 } }, {} },
            { "system common of each length", { 0xf1, 9, 0xf2, 1, 2, 0xf3, 4, 0xf6 },
              { { 0xf1, 9 }, { 0xf2, 1, 2 }, { 0xf3, 4 }, { 0xf6 } }, {} },
            { "a SysEx still open when the stream ends", { 0x90, 1, 2, 0xf0, 1, 2, 3, 4, 5 },
              { { 0x90, 1, 2 } }, { 6 } },
        };

        for (const auto& c : cases)
        {
            for (size_t piece : { (size_t) 1, (size_t) 2, (size_t) 3, c.stream.size() })
            {
                SCOPED_TRACE (std::string (c.name) + ", pieces of " + std::to_string (piece));
                const auto parsed = parse (c.stream, piece);
                EXPECT_EQ (parsed.messages, c.expected);
                EXPECT_EQ (parsed.cuts, c.cuts);
            }
        }
    }

    TEST (MidiStreamParser, KeepsAMebibyteSysExWhole)
    {
        Bytes frame (1 << 20);
        frame.front() = 0xf0;
        for (size_t i = 1; i + 1 < frame.size(); ++i)
            frame[i] = (juce::uint8) (i % 128);
        frame.back() = 0xf7;

        // Reads of one byte, of odd sizes, and of the rawmidi input's whole read buffer.
        for (size_t piece : { (size_t) 1, (size_t) 7, (size_t) 4093, (size_t) 65536 })
        {
            SCOPED_TRACE ("pieces of " + std::to_string (piece));
            const auto parsed = parse (frame, piece);
            ASSERT_EQ (parsed.messages.size(), 1u);
            EXPECT_EQ (parsed.messages[0], frame);
            EXPECT_TRUE (parsed.cuts.empty());
        }
    }
}
