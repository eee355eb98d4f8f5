/*
 * Checks that describeMidiMessage turns raw MIDI bytes into one "kind,channel,data" line. A
 * parameterised table covers each kind of message, and a separate test covers a long SysEx. Each
 * case builds a juce::MidiMessage from its bytes and compares the whole string. In the expected
 * strings, system messages that have a name leave the channel and data columns empty. Messages
 * without a name show "Unknown", with channel 0 for system messages or the status byte's channel
 * for channel messages, and list their bytes in hex.
 */
#include <gtest/gtest.h>

#include "device/MidiMessageDescription.h"

#include <vector>

namespace
{
    // One table row: a test name that gtest uses as the case suffix, the raw message bytes, and
    // the exact description expected.
    struct DescriptionCase
    {
        const char* name;
        std::vector<juce::uint8> bytes;
        const char* expected;
    };

    // gtest calls PrintTo when it shows a parameter, so failure output names the row instead of
    // dumping the struct's bytes.
    void PrintTo (const DescriptionCase& c, std::ostream* os) { *os << c.name; }

    class MidiMessageDescription : public ::testing::TestWithParam<DescriptionCase> {};

    TEST_P (MidiMessageDescription, DescribesKindChannelAndData)
    {
        const auto& c = GetParam();
        // The message is built from the raw bytes, so running status and channel come only from
        // the status byte in the row.
        const juce::MidiMessage message (c.bytes.data(), (int) c.bytes.size());

        EXPECT_EQ (describeMidiMessage (message), juce::String (c.expected));
    }

    // The note names count middle C (60) as C3, so note 0 is C-2 and note 127 is G8. Channels are
    // shown 1 to 16, so 0x9F is channel 16. Note values are preceded by three spaces and
    // controller values by four.
    INSTANTIATE_TEST_SUITE_P (
        Table, MidiMessageDescription,
        ::testing::Values (
            DescriptionCase { "NoteOnMiddleC", { 0x90, 60, 100 }, "Note On,1,C3   100" },
            DescriptionCase { "NoteOnSharpHighestNote", { 0x9F, 127, 1 }, "Note On,16,G8   1" },
            DescriptionCase { "NoteOnVelocityZeroIsNoteOff", { 0x93, 61, 0 }, "Note Off,4,C#3   0" },
            DescriptionCase { "NoteOffLowestNote", { 0x80, 0, 64 }, "Note Off,1,C-2   64" },
            DescriptionCase { "NoteOffKeepsReleaseVelocity", { 0x8A, 70, 33 }, "Note Off,11,A#3   33" },
            DescriptionCase { "ProgramChange", { 0xC2, 5 }, "Program Change,3,5" },
            DescriptionCase { "ProgramChangeZero", { 0xCF, 0 }, "Program Change,16,0" },
            DescriptionCase { "SysExWithBothFramingBytes", { 0xF0, 0x7D, 0x01, 0x2A, 0xF7 }, "SysEx,,f0 7d 01 2a f7" },
            DescriptionCase { "Start", { 0xFA }, "Start,," },
            DescriptionCase { "Stop", { 0xFC }, "Stop,," },
            DescriptionCase { "TuneRequest", { 0xF6 }, "Tune Request,," },
            DescriptionCase { "Controller", { 0xB0, 7, 127 }, "Controller,1,7    127" },
            DescriptionCase { "ControllerZeroValue", { 0xB9, 64, 0 }, "Controller,10,64    0" },
            DescriptionCase { "ClockHasChannelZero", { 0xF8 }, "Unknown,0,f8" },
            DescriptionCase { "ActiveSensingHasChannelZero", { 0xFE }, "Unknown,0,fe" },
            DescriptionCase { "ContinueIsUnknown", { 0xFB }, "Unknown,0,fb" },
            DescriptionCase { "SongPositionIsUnknown", { 0xF2, 0x10, 0x02 }, "Unknown,0,f2 10 02" },
            DescriptionCase { "PitchBendKeepsChannel", { 0xE5, 0x00, 0x40 }, "Unknown,6,e5 00 40" },
            DescriptionCase { "ChannelPressureKeepsChannel", { 0xD0, 0x10 }, "Unknown,1,d0 10" },
            DescriptionCase { "PolyAftertouchKeepsChannel", { 0xA9, 60, 30 }, "Unknown,10,a9 3c 1e" }),
        [] (const ::testing::TestParamInfo<DescriptionCase>& param) { return std::string (param.param.name); });

    // The SysEx description is not cut short: all 42 bytes of the frame appear in the data column.
    TEST (MidiMessageDescriptionSysEx, LongMessageListsEveryByte)
    {
        std::vector<juce::uint8> bytes { 0xF0 };
        juce::String expected ("SysEx,,f0");

        // With i below 40, i * 3 is at most 117, so every byte added stays a data byte below 0x80.
        for (int i = 0; i < 40; ++i)
        {
            bytes.push_back ((juce::uint8) (i * 3));
            // Each byte is two lowercase hex digits; for example 3 becomes "03" and 117 becomes
            // "75".
            expected << " " << juce::String::toHexString (i * 3).paddedLeft ('0', 2);
        }

        bytes.push_back (0xF7);
        expected << " f7";

        EXPECT_EQ (describeMidiMessage (juce::MidiMessage (bytes.data(), (int) bytes.size())), expected);
    }
}
