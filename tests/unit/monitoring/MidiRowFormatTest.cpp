/*
 * Checks how MidiRowFormat::cellText turns a MidiMonitorRow (arrival time in milliseconds, port,
 * and the raw bytes of one MIDI message) into the text of each monitor column. Every test builds a
 * row, mostly through rowOf, and compares cellText's string for a Column, sometimes with a Numbers
 * choice, against a fixed expectation. A parameterised suite covers named message cases in the
 * default number style. A 256-entry table walks every possible first byte in decimal and hex.
 * Further tests cover SysEx maker IDs and truncation, controller names, time and port text, and a
 * long SysEx listing; they share only constant tables, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "monitoring/MidiRowFormat.h"

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace
{
    using Column = MidiRowFormat::Column;
    using Numbers = MidiRowFormat::Numbers;

    // Builds a row whose count of held bytes and whose full message length are both the vector's
    // size, so the message is never shown as cut short. elapsedMs and port default to 0, which
    // TimeAndPort shows print as 00:00:00.000 and port 1.
    MidiMonitorRow rowOf (const std::vector<juce::uint8>& bytes, juce::uint32 elapsedMs = 0, int port = 0)
    {
        // Brace-initialises MidiMonitorRow in the same argument order that
        // SysExShowsItsLengthAndMaker passes directly: elapsed ms, port, byte pointer, bytes held,
        // full length. The int casts narrow size_t; the vectors in these tests are at most 42
        // bytes.
        return { elapsedMs, port, bytes.data(), (int) bytes.size(), (int) bytes.size() };
    }

    // One named expectation for the parameterised suite: the raw bytes plus the message, channel
    // and data texts expected when cellText is given no Numbers argument.
    struct MessageCase
    {
        // Used only as the gtest test-name suffix and by PrintTo, so each name must be unique and
        // made of letters, digits or underscores.
        const char* name;
        // Status byte first. A case may carry fewer data bytes than its message type takes, and
        // the last two cases show those read as 0.
        std::vector<juce::uint8> bytes;
        // Message name as shown; for 0x9n with velocity 0 this is Note Off, not Note On.
        const char* message;
        // One-based channel from the status byte's low nibble, e.g. 0x9F gives 15 + 1 = 16; empty
        // for system messages, which carry no channel.
        const char* channel;
        // Data text in the default style; every case here matches the decimal column of
        // everyStatusByte, e.g. 0xB0 7 127 gives "7 Volume   127" in both.
        const char* data;
    };

    // Lets gtest print a failing parameter by its name rather than as a raw dump of the struct's
    // bytes.
    void PrintTo (const MessageCase& c, std::ostream* os) { *os << c.name; }

    // Empty fixture: each case needs only GetParam, with no setup or shared state.
    class MidiRowFormatMessages : public ::testing::TestWithParam<MessageCase> {};

    TEST_P (MidiRowFormatMessages, NameChannelAndData)
    {
        const auto& c = GetParam();
        // Defaults give time 0 and port 0; only the message, channel and data columns are checked
        // here.
        const auto row = rowOf (c.bytes);

        // No Numbers argument is passed in these three calls, so the suite also pins down what the
        // default number style prints.
        EXPECT_EQ (MidiRowFormat::cellText (row, Column::message), juce::String (c.message));
        EXPECT_EQ (MidiRowFormat::cellText (row, Column::channel), juce::String (c.channel));
        EXPECT_EQ (MidiRowFormat::cellText (row, Column::data), juce::String (c.data));
    }

    // Creates one test per MessageCase under the prefix Table. The lambda turns each case's name
    // into its test name, so a duplicate or non-identifier name breaks instantiation.
    INSTANTIATE_TEST_SUITE_P (
        Table, MidiRowFormatMessages,
        ::testing::Values (
            MessageCase { "NoteOnMiddleC", { 0x90, 60, 100 }, "Note On", "1", "C3   100" },
            MessageCase { "NoteOnSharpHighestNote", { 0x9F, 127, 1 }, "Note On", "16", "G8   1" },
            MessageCase { "NoteOnVelocityZeroIsNoteOff", { 0x93, 61, 0 }, "Note Off", "4", "C#3   0   (sent as Note On)" },
            MessageCase { "NoteOffLowestNote", { 0x80, 0, 64 }, "Note Off", "1", "C-2   64" },
            MessageCase { "NoteOffKeepsReleaseVelocity", { 0x8A, 70, 33 }, "Note Off", "11", "A#3   33" },
            MessageCase { "ProgramChange", { 0xC2, 5 }, "Program Change", "3", "5" },
            MessageCase { "ProgramChangeZero", { 0xCF, 0 }, "Program Change", "16", "0" },
            MessageCase { "SysExWithBothFramingBytes", { 0xF0, 0x7D, 0x01, 0x2A, 0xF7 }, "SysEx", "", "ID 7d (Non-Commercial), 5 bytes: 240 125 1 42 247" },
            MessageCase { "Start", { 0xFA }, "Start", "", "" },
            MessageCase { "Stop", { 0xFC }, "Stop", "", "" },
            MessageCase { "TuneRequest", { 0xF6 }, "Tune Request", "", "" },
            MessageCase { "Controller", { 0xB0, 7, 127 }, "Control Change", "1", "7 Volume   127" },
            MessageCase { "ControllerZeroValue", { 0xB9, 64, 0 }, "Control Change", "10", "64 Sustain   0" },
            MessageCase { "ClockHasNoChannel", { 0xF8 }, "Clock", "", "" },
            MessageCase { "ActiveSensingHasNoChannel", { 0xFE }, "Active Sensing", "", "" },
            MessageCase { "Continue", { 0xFB }, "Continue", "", "" },
            MessageCase { "SongPositionInSixteenths", { 0xF2, 0x10, 0x02 }, "Song Position", "", "272" },
            MessageCase { "PitchBendKeepsChannel", { 0xE5, 0x00, 0x40 }, "Pitch Bend", "6", "0" },
            MessageCase { "ChannelPressureKeepsChannel", { 0xD0, 0x10 }, "Channel Aftertouch", "1", "16" },
            MessageCase { "PolyAftertouchKeepsChannel", { 0xA9, 60, 30 }, "Poly Aftertouch", "10", "C3   30" },
            // Missing data bytes read as 0.
            MessageCase { "NoteOnWithoutVelocityIsNoteOff", { 0x90, 60 }, "Note Off", "1", "C3   0   (sent as Note On)" },
            MessageCase { "ControllerWithoutNumberOrValue", { 0xB2 }, "Control Change", "3", "0 Bank Select   0" }),
        [] (const ::testing::TestParamInfo<MessageCase>& param) { return std::string (param.param.name); });

    // Every status byte as the first byte, with typical data, against MIDI 1.0's
    // name for it and its data in decimal and in hexadecimal.
    struct StatusCase
    {
        // The whole message; bytes[0] must equal the entry's index in everyStatusByte, which the
        // test asserts before using it.
        std::vector<juce::uint8> bytes;
        // Message column text, the same in both number styles.
        const char* message;
        // One-based channel for 0x80 to 0xEF; empty for data bytes and system messages.
        const char* channel;
        // Data with Numbers::decimal: plain numbers, note names for note messages, signed pitch
        // bend. MTC Quarter Frame splits its byte, so 0x25 has high nibble 2, named Seconds low,
        // and value 5.
        const char* decimal;
        // Data with Numbers::hexadecimal: two zero-padded lowercase digits per byte (0x0A gives
        // 0a). Note and controller names stay as text, and pitch bend and song position show their
        // 14-bit value as four digits.
        const char* hexadecimal;
    };

    // Entry i starts with byte i, 0x00 to 0xFF, 256 in all. Note octaves are note / 12 - 2: 60
    // gives 5 - 2, so C3; 0 gives C-2; 127 gives 127 % 12 = 7 (G) in octave 10 - 2, so G8. Pitch
    // bend is (second data byte << 7 | first) - 8192: E7 10 20 gives 0x20 * 128 + 0x10 = 4112,
    // minus 8192 is -4080, hex 1010. Song position F2 10 02 gives 2 * 128 + 16 = 272, hex 0110.
    const StatusCase everyStatusByte[] = {
        // 00-7F: data bytes where a status byte belongs.
        { { 0x00 }, "Data", "", "0", "00" },             { { 0x01 }, "Data", "", "1", "01" },
        { { 0x02 }, "Data", "", "2", "02" },             { { 0x03 }, "Data", "", "3", "03" },
        { { 0x04 }, "Data", "", "4", "04" },             { { 0x05 }, "Data", "", "5", "05" },
        { { 0x06 }, "Data", "", "6", "06" },             { { 0x07 }, "Data", "", "7", "07" },
        { { 0x08 }, "Data", "", "8", "08" },             { { 0x09 }, "Data", "", "9", "09" },
        { { 0x0A }, "Data", "", "10", "0a" },            { { 0x0B }, "Data", "", "11", "0b" },
        { { 0x0C }, "Data", "", "12", "0c" },            { { 0x0D }, "Data", "", "13", "0d" },
        { { 0x0E }, "Data", "", "14", "0e" },            { { 0x0F }, "Data", "", "15", "0f" },
        { { 0x10, 0x20 }, "Data", "", "16 32", "10 20" }, { { 0x11 }, "Data", "", "17", "11" },
        { { 0x12 }, "Data", "", "18", "12" },            { { 0x13 }, "Data", "", "19", "13" },
        { { 0x14 }, "Data", "", "20", "14" },            { { 0x15 }, "Data", "", "21", "15" },
        { { 0x16 }, "Data", "", "22", "16" },            { { 0x17 }, "Data", "", "23", "17" },
        { { 0x18 }, "Data", "", "24", "18" },            { { 0x19 }, "Data", "", "25", "19" },
        { { 0x1A }, "Data", "", "26", "1a" },            { { 0x1B }, "Data", "", "27", "1b" },
        { { 0x1C }, "Data", "", "28", "1c" },            { { 0x1D }, "Data", "", "29", "1d" },
        { { 0x1E }, "Data", "", "30", "1e" },            { { 0x1F }, "Data", "", "31", "1f" },
        { { 0x20 }, "Data", "", "32", "20" },            { { 0x21 }, "Data", "", "33", "21" },
        { { 0x22 }, "Data", "", "34", "22" },            { { 0x23 }, "Data", "", "35", "23" },
        { { 0x24 }, "Data", "", "36", "24" },            { { 0x25 }, "Data", "", "37", "25" },
        { { 0x26 }, "Data", "", "38", "26" },            { { 0x27 }, "Data", "", "39", "27" },
        { { 0x28 }, "Data", "", "40", "28" },            { { 0x29 }, "Data", "", "41", "29" },
        { { 0x2A }, "Data", "", "42", "2a" },            { { 0x2B }, "Data", "", "43", "2b" },
        { { 0x2C }, "Data", "", "44", "2c" },            { { 0x2D }, "Data", "", "45", "2d" },
        { { 0x2E }, "Data", "", "46", "2e" },            { { 0x2F }, "Data", "", "47", "2f" },
        { { 0x30 }, "Data", "", "48", "30" },            { { 0x31 }, "Data", "", "49", "31" },
        { { 0x32 }, "Data", "", "50", "32" },            { { 0x33 }, "Data", "", "51", "33" },
        { { 0x34 }, "Data", "", "52", "34" },            { { 0x35 }, "Data", "", "53", "35" },
        { { 0x36 }, "Data", "", "54", "36" },            { { 0x37 }, "Data", "", "55", "37" },
        { { 0x38 }, "Data", "", "56", "38" },            { { 0x39 }, "Data", "", "57", "39" },
        { { 0x3A }, "Data", "", "58", "3a" },            { { 0x3B }, "Data", "", "59", "3b" },
        { { 0x3C, 0x64 }, "Data", "", "60 100", "3c 64" }, { { 0x3D }, "Data", "", "61", "3d" },
        { { 0x3E }, "Data", "", "62", "3e" },            { { 0x3F }, "Data", "", "63", "3f" },
        { { 0x40 }, "Data", "", "64", "40" },            { { 0x41 }, "Data", "", "65", "41" },
        { { 0x42 }, "Data", "", "66", "42" },            { { 0x43 }, "Data", "", "67", "43" },
        { { 0x44 }, "Data", "", "68", "44" },            { { 0x45 }, "Data", "", "69", "45" },
        { { 0x46 }, "Data", "", "70", "46" },            { { 0x47 }, "Data", "", "71", "47" },
        { { 0x48 }, "Data", "", "72", "48" },            { { 0x49 }, "Data", "", "73", "49" },
        { { 0x4A }, "Data", "", "74", "4a" },            { { 0x4B }, "Data", "", "75", "4b" },
        { { 0x4C }, "Data", "", "76", "4c" },            { { 0x4D }, "Data", "", "77", "4d" },
        { { 0x4E }, "Data", "", "78", "4e" },            { { 0x4F }, "Data", "", "79", "4f" },
        { { 0x50 }, "Data", "", "80", "50" },            { { 0x51 }, "Data", "", "81", "51" },
        { { 0x52 }, "Data", "", "82", "52" },            { { 0x53 }, "Data", "", "83", "53" },
        { { 0x54 }, "Data", "", "84", "54" },            { { 0x55 }, "Data", "", "85", "55" },
        { { 0x56 }, "Data", "", "86", "56" },            { { 0x57 }, "Data", "", "87", "57" },
        { { 0x58 }, "Data", "", "88", "58" },            { { 0x59 }, "Data", "", "89", "59" },
        { { 0x5A }, "Data", "", "90", "5a" },            { { 0x5B }, "Data", "", "91", "5b" },
        { { 0x5C }, "Data", "", "92", "5c" },            { { 0x5D }, "Data", "", "93", "5d" },
        { { 0x5E }, "Data", "", "94", "5e" },            { { 0x5F }, "Data", "", "95", "5f" },
        { { 0x60 }, "Data", "", "96", "60" },            { { 0x61 }, "Data", "", "97", "61" },
        { { 0x62 }, "Data", "", "98", "62" },            { { 0x63 }, "Data", "", "99", "63" },
        { { 0x64 }, "Data", "", "100", "64" },           { { 0x65 }, "Data", "", "101", "65" },
        { { 0x66 }, "Data", "", "102", "66" },           { { 0x67 }, "Data", "", "103", "67" },
        { { 0x68 }, "Data", "", "104", "68" },           { { 0x69 }, "Data", "", "105", "69" },
        { { 0x6A }, "Data", "", "106", "6a" },           { { 0x6B }, "Data", "", "107", "6b" },
        { { 0x6C }, "Data", "", "108", "6c" },           { { 0x6D }, "Data", "", "109", "6d" },
        { { 0x6E }, "Data", "", "110", "6e" },           { { 0x6F }, "Data", "", "111", "6f" },
        { { 0x70 }, "Data", "", "112", "70" },           { { 0x71 }, "Data", "", "113", "71" },
        { { 0x72 }, "Data", "", "114", "72" },           { { 0x73 }, "Data", "", "115", "73" },
        { { 0x74 }, "Data", "", "116", "74" },           { { 0x75 }, "Data", "", "117", "75" },
        { { 0x76 }, "Data", "", "118", "76" },           { { 0x77 }, "Data", "", "119", "77" },
        { { 0x78 }, "Data", "", "120", "78" },           { { 0x79 }, "Data", "", "121", "79" },
        { { 0x7A }, "Data", "", "122", "7a" },           { { 0x7B }, "Data", "", "123", "7b" },
        { { 0x7C }, "Data", "", "124", "7c" },           { { 0x7D }, "Data", "", "125", "7d" },
        { { 0x7E }, "Data", "", "126", "7e" },           { { 0x7F, 0x7F }, "Data", "", "127 127", "7f 7f" },

        // 8n Note Off: note (middle C, 60, is C3) and release velocity.
        { { 0x80, 60, 64 }, "Note Off", "1", "C3   64", "C3   40" },
        { { 0x81, 61, 0 }, "Note Off", "2", "C#3   0", "C#3   00" },
        { { 0x82, 62, 127 }, "Note Off", "3", "D3   127", "D3   7f" },
        { { 0x83, 0, 1 }, "Note Off", "4", "C-2   1", "C-2   01" },
        { { 0x84, 127, 100 }, "Note Off", "5", "G8   100", "G8   64" },
        { { 0x85, 12, 10 }, "Note Off", "6", "C-1   10", "C-1   0a" },
        { { 0x86, 24, 20 }, "Note Off", "7", "C0   20", "C0   14" },
        { { 0x87, 36, 30 }, "Note Off", "8", "C1   30", "C1   1e" },
        { { 0x88, 48, 40 }, "Note Off", "9", "C2   40", "C2   28" },
        { { 0x89, 69, 50 }, "Note Off", "10", "A3   50", "A3   32" },
        { { 0x8A, 70, 33 }, "Note Off", "11", "A#3   33", "A#3   21" },
        { { 0x8B, 71, 90 }, "Note Off", "12", "B3   90", "B3   5a" },
        { { 0x8C, 72, 16 }, "Note Off", "13", "C4   16", "C4   10" },
        { { 0x8D, 84, 15 }, "Note Off", "14", "C5   15", "C5   0f" },
        { { 0x8E, 96, 99 }, "Note Off", "15", "C6   99", "C6   63" },
        { { 0x8F, 108, 126 }, "Note Off", "16", "C7   126", "C7   7e" },

        // 9n Note On; velocity 0 is a Note Off, and says how it came.
        { { 0x90, 60, 100 }, "Note On", "1", "C3   100", "C3   64" },
        { { 0x91, 64, 1 }, "Note On", "2", "E3   1", "E3   01" },
        { { 0x92, 67, 127 }, "Note On", "3", "G3   127", "G3   7f" },
        { { 0x93, 61, 0 }, "Note Off", "4", "C#3   0   (sent as Note On)", "C#3   00   (sent as Note On)" },
        { { 0x94, 57, 80 }, "Note On", "5", "A2   80", "A2   50" },
        { { 0x95, 53, 70 }, "Note On", "6", "F2   70", "F2   46" },
        { { 0x96, 55, 60 }, "Note On", "7", "G2   60", "G2   3c" },
        { { 0x97, 59, 90 }, "Note On", "8", "B2   90", "B2   5a" },
        { { 0x98, 35, 100 }, "Note On", "9", "B0   100", "B0   64" },
        { { 0x99, 38, 110 }, "Note On", "10", "D1   110", "D1   6e" },
        { { 0x9A, 42, 45 }, "Note On", "11", "F#1   45", "F#1   2d" },
        { { 0x9B, 0, 0 }, "Note Off", "12", "C-2   0   (sent as Note On)", "C-2   00   (sent as Note On)" },
        { { 0x9C, 127, 127 }, "Note On", "13", "G8   127", "G8   7f" },
        { { 0x9D, 76, 64 }, "Note On", "14", "E4   64", "E4   40" },
        { { 0x9E, 81, 2 }, "Note On", "15", "A4   2", "A4   02" },
        { { 0x9F, 127, 1 }, "Note On", "16", "G8   1", "G8   01" },

        // An Poly Aftertouch: note and pressure.
        { { 0xA0, 60, 30 }, "Poly Aftertouch", "1", "C3   30", "C3   1e" },
        { { 0xA1, 61, 0 }, "Poly Aftertouch", "2", "C#3   0", "C#3   00" },
        { { 0xA2, 62, 127 }, "Poly Aftertouch", "3", "D3   127", "D3   7f" },
        { { 0xA3, 63, 64 }, "Poly Aftertouch", "4", "D#3   64", "D#3   40" },
        { { 0xA4, 64, 10 }, "Poly Aftertouch", "5", "E3   10", "E3   0a" },
        { { 0xA5, 65, 20 }, "Poly Aftertouch", "6", "F3   20", "F3   14" },
        { { 0xA6, 66, 30 }, "Poly Aftertouch", "7", "F#3   30", "F#3   1e" },
        { { 0xA7, 67, 40 }, "Poly Aftertouch", "8", "G3   40", "G3   28" },
        { { 0xA8, 68, 50 }, "Poly Aftertouch", "9", "G#3   50", "G#3   32" },
        { { 0xA9, 60, 30 }, "Poly Aftertouch", "10", "C3   30", "C3   1e" },
        { { 0xAA, 69, 60 }, "Poly Aftertouch", "11", "A3   60", "A3   3c" },
        { { 0xAB, 70, 70 }, "Poly Aftertouch", "12", "A#3   70", "A#3   46" },
        { { 0xAC, 71, 80 }, "Poly Aftertouch", "13", "B3   80", "B3   50" },
        { { 0xAD, 72, 90 }, "Poly Aftertouch", "14", "C4   90", "C4   5a" },
        { { 0xAE, 73, 100 }, "Poly Aftertouch", "15", "C#4   100", "C#4   64" },
        { { 0xAF, 74, 110 }, "Poly Aftertouch", "16", "D4   110", "D4   6e" },

        // Bn Control Change: controller, its name, value.
        { { 0xB0, 7, 127 }, "Control Change", "1", "7 Volume   127", "07 Volume   7f" },
        { { 0xB1, 1, 64 }, "Control Change", "2", "1 Modulation   64", "01 Modulation   40" },
        { { 0xB2, 10, 0 }, "Control Change", "3", "10 Pan   0", "0a Pan   00" },
        { { 0xB3, 64, 127 }, "Control Change", "4", "64 Sustain   127", "40 Sustain   7f" },
        { { 0xB4, 3, 5 }, "Control Change", "5", "3   5", "03   05" },
        { { 0xB5, 0, 1 }, "Control Change", "6", "0 Bank Select   1", "00 Bank Select   01" },
        { { 0xB6, 32, 2 }, "Control Change", "7", "32 Bank Select LSB   2", "20 Bank Select LSB   02" },
        { { 0xB7, 11, 100 }, "Control Change", "8", "11 Expression   100", "0b Expression   64" },
        { { 0xB8, 74, 90 }, "Control Change", "9", "74 Brightness   90", "4a Brightness   5a" },
        { { 0xB9, 120, 0 }, "Control Change", "10", "120 All Sound Off   0", "78 All Sound Off   00" },
        { { 0xBA, 121, 0 }, "Control Change", "11", "121 Reset All Controllers   0", "79 Reset All Controllers   00" },
        { { 0xBB, 122, 127 }, "Control Change", "12", "122 Local Control   127", "7a Local Control   7f" },
        { { 0xBC, 123, 0 }, "Control Change", "13", "123 All Notes Off   0", "7b All Notes Off   00" },
        { { 0xBD, 124, 0 }, "Control Change", "14", "124 Omni Off   0", "7c Omni Off   00" },
        { { 0xBE, 125, 0 }, "Control Change", "15", "125 Omni On   0", "7d Omni On   00" },
        { { 0xBF, 126, 1 }, "Control Change", "16", "126 Mono On   1", "7e Mono On   01" },

        // Cn Program Change.
        { { 0xC0, 0 }, "Program Change", "1", "0", "00" },
        { { 0xC1, 1 }, "Program Change", "2", "1", "01" },
        { { 0xC2, 5 }, "Program Change", "3", "5", "05" },
        { { 0xC3, 10 }, "Program Change", "4", "10", "0a" },
        { { 0xC4, 15 }, "Program Change", "5", "15", "0f" },
        { { 0xC5, 16 }, "Program Change", "6", "16", "10" },
        { { 0xC6, 31 }, "Program Change", "7", "31", "1f" },
        { { 0xC7, 32 }, "Program Change", "8", "32", "20" },
        { { 0xC8, 63 }, "Program Change", "9", "63", "3f" },
        { { 0xC9, 64 }, "Program Change", "10", "64", "40" },
        { { 0xCA, 99 }, "Program Change", "11", "99", "63" },
        { { 0xCB, 100 }, "Program Change", "12", "100", "64" },
        { { 0xCC, 111 }, "Program Change", "13", "111", "6f" },
        { { 0xCD, 120 }, "Program Change", "14", "120", "78" },
        { { 0xCE, 126 }, "Program Change", "15", "126", "7e" },
        { { 0xCF, 127 }, "Program Change", "16", "127", "7f" },

        // Dn Channel Aftertouch: pressure.
        { { 0xD0, 16 }, "Channel Aftertouch", "1", "16", "10" },
        { { 0xD1, 0 }, "Channel Aftertouch", "2", "0", "00" },
        { { 0xD2, 127 }, "Channel Aftertouch", "3", "127", "7f" },
        { { 0xD3, 64 }, "Channel Aftertouch", "4", "64", "40" },
        { { 0xD4, 1 }, "Channel Aftertouch", "5", "1", "01" },
        { { 0xD5, 2 }, "Channel Aftertouch", "6", "2", "02" },
        { { 0xD6, 20 }, "Channel Aftertouch", "7", "20", "14" },
        { { 0xD7, 40 }, "Channel Aftertouch", "8", "40", "28" },
        { { 0xD8, 60 }, "Channel Aftertouch", "9", "60", "3c" },
        { { 0xD9, 80 }, "Channel Aftertouch", "10", "80", "50" },
        { { 0xDA, 90 }, "Channel Aftertouch", "11", "90", "5a" },
        { { 0xDB, 100 }, "Channel Aftertouch", "12", "100", "64" },
        { { 0xDC, 110 }, "Channel Aftertouch", "13", "110", "6e" },
        { { 0xDD, 120 }, "Channel Aftertouch", "14", "120", "78" },
        { { 0xDE, 125 }, "Channel Aftertouch", "15", "125", "7d" },
        { { 0xDF, 126 }, "Channel Aftertouch", "16", "126", "7e" },

        // En Pitch Bend, LSB first: -8192 to 8191 around the centre 40 00;
        // in hex the 14 bits as sent.
        { { 0xE0, 0x00, 0x40 }, "Pitch Bend", "1", "0", "2000" },
        { { 0xE1, 0x00, 0x00 }, "Pitch Bend", "2", "-8192", "0000" },
        { { 0xE2, 0x7F, 0x7F }, "Pitch Bend", "3", "8191", "3fff" },
        { { 0xE3, 0x01, 0x40 }, "Pitch Bend", "4", "1", "2001" },
        { { 0xE4, 0x7F, 0x3F }, "Pitch Bend", "5", "-1", "1fff" },
        { { 0xE5, 0x00, 0x50 }, "Pitch Bend", "6", "2048", "2800" },
        { { 0xE6, 0x00, 0x30 }, "Pitch Bend", "7", "-2048", "1800" },
        { { 0xE7, 0x10, 0x20 }, "Pitch Bend", "8", "-4080", "1010" },
        { { 0xE8, 0x00, 0x60 }, "Pitch Bend", "9", "4096", "3000" },
        { { 0xE9, 0x00, 0x20 }, "Pitch Bend", "10", "-4096", "1000" },
        { { 0xEA, 0x7F, 0x40 }, "Pitch Bend", "11", "127", "207f" },
        { { 0xEB, 0x00, 0x41 }, "Pitch Bend", "12", "128", "2080" },
        { { 0xEC, 0x05, 0x00 }, "Pitch Bend", "13", "-8187", "0005" },
        { { 0xED, 0x00, 0x7F }, "Pitch Bend", "14", "8064", "3f80" },
        { { 0xEE, 0x2A, 0x15 }, "Pitch Bend", "15", "-5462", "0aaa" },
        { { 0xEF, 0x55, 0x2A }, "Pitch Bend", "16", "-2731", "1555" },

        // System common.
        { { 0xF0, 0x7D, 0x01, 0x2A, 0xF7 }, "SysEx", "", "ID 7d (Non-Commercial), 5 bytes: 240 125 1 42 247",
          "ID 7d (Non-Commercial), 5 bytes: f0 7d 01 2a f7" },
        { { 0xF1, 0x25 }, "MTC Quarter Frame", "", "Seconds low 5", "Seconds low 05" },
        { { 0xF2, 0x10, 0x02 }, "Song Position", "", "272", "0110" },
        { { 0xF3, 0x03 }, "Song Select", "", "3", "03" },
        { { 0xF4 }, "Undefined", "", "244", "f4" },
        { { 0xF5 }, "Undefined", "", "245", "f5" },
        { { 0xF6 }, "Tune Request", "", "", "" },
        { { 0xF7 }, "End of SysEx", "", "", "" },

        // System real-time.
        { { 0xF8 }, "Clock", "", "", "" },
        { { 0xF9 }, "Undefined", "", "249", "f9" },
        { { 0xFA }, "Start", "", "", "" },
        { { 0xFB }, "Continue", "", "", "" },
        { { 0xFC }, "Stop", "", "", "" },
        { { 0xFD }, "Undefined", "", "253", "fd" },
        { { 0xFE }, "Active Sensing", "", "", "" },
        { { 0xFF }, "Reset", "", "", "" },
    };

    // Walks the whole table in one test rather than as parameters; SCOPED_TRACE names the failing
    // bytes instead.
    TEST (MidiRowFormat, EveryStatusByteIsNamedWithItsDataInDecimalAndHex)
    {
        // Checks the size first, so a dropped or extra entry is reported here rather than as a
        // misplaced byte in the loop.
        ASSERT_EQ (std::size (everyStatusByte), 256u);

        // Each pass checks one first byte in all four data and name columns.
        for (size_t i = 0; i < std::size (everyStatusByte); ++i)
        {
            const auto& c = everyStatusByte[i];
            // ASSERT stops at the first entry out of order, since every later comparison would
            // then be made against the wrong status byte. It compares a uint8 with the size_t
            // index.
            ASSERT_EQ (c.bytes[0], i) << "the table runs through every first byte in order";
            // Labels any failure below with the case's bytes in hexadecimal.
            SCOPED_TRACE (juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()).toStdString());
            const auto row = rowOf (c.bytes);

            // Message and channel use the default style; the line after the data checks shows the
            // message is unchanged in hex.
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::message), juce::String (c.message));
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::channel), juce::String (c.channel));
            // Both styles are requested explicitly here; the default style is exercised by
            // MidiRowFormatMessages.
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::data, Numbers::decimal), juce::String (c.decimal));
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::data, Numbers::hexadecimal), juce::String (c.hexadecimal));
            // The switch changes the data only.
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::message, Numbers::hexadecimal), juce::String (c.message));
        }
    }

    // Maker IDs: one byte, or three starting with 00; MIDI 1.0's own three by name.
    TEST (MidiRowFormat, SysExShowsItsLengthAndMaker)
    {
        // size is the full message length given to the row apart from the bytes held; when it
        // exceeds bytes.size(), the row holds only the start of the message.
        struct Case { std::vector<juce::uint8> bytes; int size; const char* hexadecimal; };
        // When the byte after F0 is 00, three bytes form the ID (00 20 33); any other byte is a
        // one-byte ID (43), and 7E and 7F also carry names. F0 F7 and a bare F0 have no ID part,
        // and a count of 1 reads "byte". With only two ID bytes held (F0 00 21) the ID shows those
        // two. With size 300 but four bytes held, the count says 300 and the listed bytes end with
        // a trailing mark written as UTF-8.
        const Case cases[] = {
            { { 0xF0, 0x43, 0x10, 0x4C, 0xF7 }, 5, "ID 43, 5 bytes: f0 43 10 4c f7" },
            { { 0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7 }, 6, "ID 00 20 33, 6 bytes: f0 00 20 33 01 f7" },
            { { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }, 6, "ID 7e (Universal Non-Real Time), 6 bytes: f0 7e 7f 06 01 f7" },
            { { 0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7 }, 8, "ID 7f (Universal Real Time), 8 bytes: f0 7f 7f 04 01 00 40 f7" },
            { { 0xF0, 0xF7 }, 2, "2 bytes: f0 f7" },                                 // no maker
            { { 0xF0 }, 1, "1 byte: f0" },
            { { 0xF0, 0x00, 0x21 }, 3, "ID 00 21, 3 bytes: f0 00 21" },              // cut short inside the ID
            { { 0xF0, 0x41, 0x10, 0x42 }, 300, "ID 41, 300 bytes: f0 41 10 42 \xe2\x80\xa6" }, // kept in part
        };

        // Each case checks the hex data text and the message name.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.hexadecimal);
            // Built directly rather than through rowOf, so the held count and the full length can
            // differ.
            const MidiMonitorRow row (0, 0, c.bytes.data(), (int) c.bytes.size(), c.size);
            // fromUTF8 is used because the last case's expectation holds multi-byte UTF-8 text.
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::data, Numbers::hexadecimal), juce::String::fromUTF8 (c.hexadecimal));
            // The message column stays SysEx whatever the ID, length or truncation.
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::message), "SysEx");
        }
    }

    // The names MIDI 1.0 gives controllers; the others show their number only.
    TEST (MidiRowFormat, ControllerNames)
    {
        // number is the controller byte; data is the expected default-style text for value 9.
        struct Case { int number; const char* data; };
        // Named controllers print the number, a space and the name, then three spaces and the
        // value. Unnamed ones (3, 9, 14, 20, 31, 35, 63, 85, 102, 119) go straight from the number
        // to the three spaces. The entries need not be in order.
        const Case cases[] = {
            { 0, "0 Bank Select   9" },        { 1, "1 Modulation   9" },       { 2, "2 Breath   9" },
            { 3, "3   9" },                    { 4, "4 Foot   9" },             { 5, "5 Portamento Time   9" },
            { 6, "6 Data Entry   9" },         { 7, "7 Volume   9" },           { 8, "8 Balance   9" },
            { 9, "9   9" },                    { 10, "10 Pan   9" },            { 11, "11 Expression   9" },
            { 12, "12 Effect Control 1   9" }, { 13, "13 Effect Control 2   9" }, { 14, "14   9" },
            { 16, "16 General Purpose 1   9" }, { 19, "19 General Purpose 4   9" }, { 20, "20   9" },
            { 31, "31   9" },                  { 33, "33 Modulation LSB   9" }, { 38, "38 Data Entry LSB   9" },
            { 39, "39 Volume LSB   9" },       { 42, "42 Pan LSB   9" },        { 35, "35   9" },
            { 63, "63   9" },                  { 64, "64 Sustain   9" },        { 65, "65 Portamento   9" },
            { 66, "66 Sostenuto   9" },        { 67, "67 Soft Pedal   9" },     { 68, "68 Legato   9" },
            { 69, "69 Hold 2   9" },           { 70, "70 Sound Variation   9" }, { 71, "71 Timbre   9" },
            { 72, "72 Release Time   9" },     { 73, "73 Attack Time   9" },    { 74, "74 Brightness   9" },
            { 80, "80 General Purpose 5   9" }, { 84, "84 Portamento Control   9" }, { 85, "85   9" },
            { 91, "91 Reverb   9" },           { 93, "93 Chorus   9" },         { 96, "96 Data Increment   9" },
            { 97, "97 Data Decrement   9" },   { 98, "98 NRPN LSB   9" },       { 99, "99 NRPN MSB   9" },
            { 100, "100 RPN LSB   9" },        { 101, "101 RPN MSB   9" },      { 102, "102   9" },
            { 119, "119   9" },                { 120, "120 All Sound Off   9" }, { 121, "121 Reset All Controllers   9" },
            { 122, "122 Local Control   9" },  { 123, "123 All Notes Off   9" }, { 124, "124 Omni Off   9" },
            { 125, "125 Omni On   9" },        { 126, "126 Mono On   9" },      { 127, "127 Poly On   9" },
        };

        // One row per case, all on channel 1 with value 9, so only the controller number and its
        // name vary.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.data);
            // The byte vector is a temporary built inside each call.
            EXPECT_EQ (MidiRowFormat::cellText (rowOf ({ 0xB0, (juce::uint8) c.number, 9 }), Column::data), juce::String (c.data));
        }
    }

    TEST (MidiRowFormat, TimeAndPort)
    {
        // elapsedMs is the raw arrival time in milliseconds; port is zero-based and portText
        // one-based.
        struct Case { juce::uint32 elapsedMs; int port; const char* time; const char* portText; };
        // Time is elapsed ms split into hours:minutes:seconds.millis, with hours taken modulo 24.
        // 123456 ms is 123 s and 456 ms, so 00:02:03.456. 90061001 ms is 90061 s = 25 h 1 min 1 s,
        // shown as hour 01.
        const Case cases[] = {
            { 0, 0, "00:00:00.000", "1" },
            { 123456, 1, "00:02:03.456", "2" },
            { 90061001, 0, "01:01:01.001", "1" },           // hours wrap at 24
            { 4294967295u, 1, "17:02:47.295", "2" },        // the largest arrival time, not negative
        };

        // Every case also checks that the port shows as port + 1.
        for (const auto& c : cases)
        {
            // The largest uint32, 4294967295 ms, is 4294967 s and 295 ms. 4294967 s is 1193 h 2
            // min 47 s, and 1193 mod 24 = 17, so 17:02:47.295; a value read as signed would come
            // out negative instead.
            SCOPED_TRACE (c.time);
            // A one-byte Clock keeps the row minimal; only the time and port columns are checked.
            const auto row = rowOf ({ 0xF8 }, c.elapsedMs, c.port);
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::time), juce::String (c.time));
            EXPECT_EQ (MidiRowFormat::cellText (row, Column::port), juce::String (c.portText));
        }
    }

    // Builds a 42-byte SysEx and checks that every byte is listed when the held count equals the
    // full length.
    TEST (MidiRowFormat, LongSysExListsEveryByte)
    {
        // The expected text is built alongside the bytes, so the two cannot drift apart.
        std::vector<juce::uint8> bytes { 0xF0 };
        juce::String expected ("42 bytes: f0");

        // The data bytes are 0, 3, ..., 117, all below 0x80, so none reads as a status byte. Each
        // is appended as two padded lowercase hex digits; i = 4 gives 12, shown as 0c.
        for (int i = 0; i < 40; ++i)
        {
            bytes.push_back ((juce::uint8) (i * 3));
            expected << " " << juce::String::toHexString (i * 3).paddedLeft ('0', 2);
        }

        // The closing F7 brings the count to 1 + 40 + 1 = 42, matching the prefix in expected.
        bytes.push_back (0xF7);
        expected << " f7";
        // The second byte (0) starts a three-byte maker ID.
        expected = "ID 00 03 06, " + expected;

        // Hex style is requested so the output matches the toHexString-built expectation byte for
        // byte.
        EXPECT_EQ (MidiRowFormat::cellText (rowOf (bytes), Column::data, Numbers::hexadecimal), expected);
    }
}
