#include <gtest/gtest.h>

#include "monitoring/MidiRowFormat.h"

#include <ostream>
#include <string>
#include <vector>

namespace
{
    using Column = MidiRowFormat::Column;

    MidiMonitorRow rowOf (const std::vector<juce::uint8>& bytes, juce::uint32 elapsedMs = 0, int port = 0)
    {
        return { elapsedMs, port, bytes.data(), (int) bytes.size(), (int) bytes.size() };
    }

    struct MessageCase
    {
        const char* name;
        std::vector<juce::uint8> bytes;
        const char* message;
        const char* channel;
        const char* data;
    };

    void PrintTo (const MessageCase& c, std::ostream* os) { *os << c.name; }

    class MidiRowFormatMessages : public ::testing::TestWithParam<MessageCase> {};

    TEST_P (MidiRowFormatMessages, NameChannelAndData)
    {
        const auto& c = GetParam();
        const auto row = rowOf (c.bytes);

        EXPECT_EQ (MidiRowFormat::cellText (row, Column::message), juce::String (c.message));
        EXPECT_EQ (MidiRowFormat::cellText (row, Column::channel), juce::String (c.channel));
        EXPECT_EQ (MidiRowFormat::cellText (row, Column::data), juce::String (c.data));
    }

    INSTANTIATE_TEST_SUITE_P (
        Table, MidiRowFormatMessages,
        ::testing::Values (
            MessageCase { "NoteOnMiddleC", { 0x90, 60, 100 }, "Note On", "1", "C3   100" },
            MessageCase { "NoteOnSharpHighestNote", { 0x9F, 127, 1 }, "Note On", "16", "G8   1" },
            MessageCase { "NoteOnVelocityZeroIsNoteOff", { 0x93, 61, 0 }, "Note Off", "4", "C#3   0" },
            MessageCase { "NoteOffLowestNote", { 0x80, 0, 64 }, "Note Off", "1", "C-2   64" },
            MessageCase { "NoteOffKeepsReleaseVelocity", { 0x8A, 70, 33 }, "Note Off", "11", "A#3   33" },
            MessageCase { "ProgramChange", { 0xC2, 5 }, "Program Change", "3", "5" },
            MessageCase { "ProgramChangeZero", { 0xCF, 0 }, "Program Change", "16", "0" },
            MessageCase { "SysExWithBothFramingBytes", { 0xF0, 0x7D, 0x01, 0x2A, 0xF7 }, "SysEx", "", "f0 7d 01 2a f7" },
            MessageCase { "Start", { 0xFA }, "Start", "", "" },
            MessageCase { "Stop", { 0xFC }, "Stop", "", "" },
            MessageCase { "TuneRequest", { 0xF6 }, "Tune Request", "", "" },
            MessageCase { "Controller", { 0xB0, 7, 127 }, "Controller", "1", "7    127" },
            MessageCase { "ControllerZeroValue", { 0xB9, 64, 0 }, "Controller", "10", "64    0" },
            MessageCase { "ClockHasChannelZero", { 0xF8 }, "Unknown", "0", "f8" },
            MessageCase { "ActiveSensingHasChannelZero", { 0xFE }, "Unknown", "0", "fe" },
            MessageCase { "ContinueIsUnknown", { 0xFB }, "Unknown", "0", "fb" },
            MessageCase { "SongPositionIsUnknown", { 0xF2, 0x10, 0x02 }, "Unknown", "0", "f2 10 02" },
            MessageCase { "PitchBendKeepsChannel", { 0xE5, 0x00, 0x40 }, "Unknown", "6", "e5 00 40" },
            MessageCase { "ChannelPressureKeepsChannel", { 0xD0, 0x10 }, "Unknown", "1", "d0 10" },
            MessageCase { "PolyAftertouchKeepsChannel", { 0xA9, 60, 30 }, "Unknown", "10", "a9 3c 1e" },
            // Missing data bytes read as 0.
            MessageCase { "NoteOnWithoutVelocityIsNoteOff", { 0x90, 60 }, "Note Off", "1", "C3   0" },
            MessageCase { "ControllerWithoutNumberOrValue", { 0xB2 }, "Controller", "3", "0    0" }),
        [] (const ::testing::TestParamInfo<MessageCase>& param) { return std::string (param.param.name); });

    TEST (MidiRowFormat, TimeAndPort)
    {
        struct Case { juce::uint32 elapsedMs; int port; const char* time; const char* portText; };
        const Case cases[] = {
            { 0, 0, "00:00:00.000", "1" },
            { 123456, 1, "00:02:03.456", "2" },
            { 90061001, 0, "01:01:01.001", "1" },           // hours wrap at 24
            { 4294967295u, 1, "17:02:47.295", "2" },        // the largest arrival time, not negative
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.time);
            const auto row = rowOf ({ 0xF8 }, c.elapsedMs, c.port);
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::time), juce::String (c.time));
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::port), juce::String (c.portText));
        }
    }

    TEST (MidiRowFormat, LongSysExListsEveryByte)
    {
        std::vector<juce::uint8> bytes { 0xF0 };
        juce::String expected ("f0");

        for (int i = 0; i < 40; ++i)
        {
            bytes.push_back ((juce::uint8) (i * 3));
            expected << " " << juce::String::toHexString (i * 3).paddedLeft ('0', 2);
        }

        bytes.push_back (0xF7);
        expected << " f7";

        EXPECT_EQ (MidiRowFormat::cellText (rowOf (bytes), Column::data), expected);
    }
}
