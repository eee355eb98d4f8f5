/*
 * Checks how MidiStreamParser cuts a raw byte stream into whole MIDI messages, whatever the sizes
 * of the reads that deliver it. The helper feeds a stream through push in fixed-size pieces and
 * then calls finish. It collects each message that is handed on, along with the lengths reported
 * through onCutSysEx. The tests cover running status, real-time bytes inside SysEx, SysEx frames
 * that are interrupted or left open, a 1 MiB frame, and frames over maxSysExBytes, which are
 * reported through onOversizedSysEx.
 */
#include "device/MidiStreamParser.h"

#include <gtest/gtest.h>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Everything the parser produced for one stream: each message's raw bytes in order, and the
    // length of each SysEx that was dropped unfinished.
    struct Parsed
    {
        std::vector<Bytes> messages;
        std::vector<size_t> cuts;
    };

    // Feeds the stream in pieces of `pieceSize` bytes, as reads of any size deliver it.
    Parsed parse (const Bytes& stream, size_t pieceSize)
    {
        Parsed result;
        // The callback copies the raw bytes at once, so a message is compared by its content and
        // not by what the parser holds.
        MidiStreamParser parser ([&result] (const juce::MidiMessage& m)
                                 { result.messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize()); });
        parser.onCutSysEx = [&result] (size_t bytes) { result.cuts.push_back (bytes); };

        // The last piece is shorter when the size does not divide the stream; for example, 7 bytes
        // in pieces of 3 are read as 3, 3 and 1.
        for (size_t i = 0; i < stream.size(); i += pieceSize)
            parser.push (stream.data() + i, std::min (pieceSize, stream.size() - i));
        // finish lets the parser deal with a SysEx still open at the end; the last table case
        // expects a cut of 6 for F0 and its five data bytes.
        parser.finish();
        return result;
    }

    TEST (MidiStreamParser, SplitsAStreamIntoMessagesWhateverTheReadSizes)
    {
        struct Case { const char* name; Bytes stream; std::vector<Bytes> expected; std::vector<size_t> cuts; };
        // Worked cases: the bare "62, 0" reuses the status 0x90 through running status. The clock
        // F8 inside a SysEx comes out at once, before the frame it interrupted. A cut reports the
        // bytes from F0 up to the interrupting status, so F0 1 2 3 gives 4. The data "61, 100"
        // after a SysEx is dropped because running status no longer applies.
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
            // Each stream is read one, two and three bytes at a time, and also in a single read,
            // so a message split across reads must give the same result.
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
        // 1 << 20 bytes, so the frame is 1 MiB in total, including F0 and F7.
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

    // A device that sends F0 and never stops: the frame is dropped at the limit and reported once with its length.
    TEST (MidiStreamParser, AFrameOverTheLimitIsDroppedAndReported)
    {
        // Frames are sized relative to the parser's own limit, so the cases follow that constant
        // if it changes.
        constexpr size_t limit = MidiStreamParser::maxSysExBytes;
        const Bytes note { 0x90, 60, 100 };
        const Bytes small { 0xf0, 1, 2, 0xf7 };

        // The frame has `frameBytes` bytes from F0 up to what ends it.
        enum class End { byF7, byNote, byStreamEnd };
        // frameBytes counts F0 and every byte up to what ends the frame, including the F7 when
        // there is one. handedOn says whether the whole frame should come out as a message.
        struct Case { const char* name; size_t frameBytes; End end; bool handedOn; };
        const Case cases[] = {
            { "exactly the limit", limit, End::byF7, true },
            { "one byte over", limit + 1, End::byF7, false },
            { "far over", limit + 300000, End::byF7, false },
            { "over, then cut by a note", limit + 5, End::byNote, false },
            { "over, still open when the stream ends", limit + 5, End::byStreamEnd, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The frame is filled with the data byte 0x11. Only byF7 gets a closing F7, so the
            // other endings leave the frame open.
            Bytes frame (c.frameBytes, 0x11);
            frame.front() = 0xf0;
            if (c.end == End::byF7)
                frame.back() = 0xf7;

            Bytes stream (frame);
            if (c.end == End::byNote)
                stream.insert (stream.end(), note.begin(), note.end());
            // Unless the stream just ends, a small complete SysEx follows, which shows that the
            // parser recovers after dropping the large one.
            if (c.end != End::byStreamEnd)
                stream.insert (stream.end(), small.begin(), small.end());

            std::vector<Bytes> messages;
            std::vector<size_t> oversized, cuts;
            MidiStreamParser parser ([&] (const juce::MidiMessage& m)
                                     { messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize()); });
            parser.onCutSysEx = [&] (size_t bytes) { cuts.push_back (bytes); };
            parser.onOversizedSysEx = [&] (size_t bytes) { oversized.push_back (bytes); };
            // The stream is read in pieces of 4096 bytes, so the oversized frame spans many reads.
            for (size_t i = 0; i < stream.size(); i += 4096)
                parser.push (stream.data() + i, std::min ((size_t) 4096, stream.size() - i));
            parser.finish();

            std::vector<Bytes> expected;
            if (c.handedOn)
                expected.push_back (frame);
            if (c.end == End::byNote)
                expected.push_back (note);
            if (c.end != End::byStreamEnd)
                expected.push_back (small);

            EXPECT_EQ (messages.size(), expected.size());
            EXPECT_TRUE (messages == expected);
            // The report comes exactly once and carries the full frame length, even 300000 bytes
            // past the limit, so the parser keeps counting after it stops keeping the bytes.
            EXPECT_EQ (oversized, c.handedOn ? std::vector<size_t>() : std::vector<size_t> { c.frameBytes });
            // An oversized frame that is cut by a note or by the end of the stream is reported
            // only as oversized, never also as cut.
            EXPECT_TRUE (cuts.empty());
        }
    }
}
