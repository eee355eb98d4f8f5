/*
 * Tests the export of monitor rows to three formats chosen by file extension. A SysEx dump keeps
 * only whole SysEx messages, a standard MIDI file keeps every whole message, and tab-separated
 * text keeps every row as the table formats it. Each test writes through MidiMonitorExport::write
 * into a fresh temporary folder, then checks both the file and the Outcome counts: rows written,
 * SysEx kept only in part, and rows that are no whole message. A write that fails, including on a
 * disk that fills, must report an error and leave the folder exactly as it was.
 */
#include "monitoring/MidiMonitorExport.h"
#include "monitoring/MidiRowFormat.h"
#include "tests/support/DiskThatFills.h"

#include <gtest/gtest.h>

namespace
{
    using Format = MidiMonitorExport::Format;

    // A row received in full: its kept byte count and its received size are both the vector's
    // length.
    MidiMonitorRow row (juce::uint32 elapsedMs, int port, const std::vector<juce::uint8>& bytes)
    {
        return { elapsedMs, port, bytes.data(), (int) bytes.size(), (int) bytes.size() };
    }

    // A SysEx of `size` bytes of which the monitor kept the first 256.
    MidiMonitorRow partialSysEx (juce::uint32 elapsedMs, int port, int size)
    {
        // The 256 kept bytes begin with the SysEx status and have no end byte. `size` is passed as
        // the received size, which is what the exports report: 300 shows as "300 bytes" in the
        // text.
        std::vector<juce::uint8> bytes (256, 0x11);
        bytes[0] = 0xF0;
        return { elapsedMs, port, bytes.data(), (int) bytes.size(), size };
    }

    // Column headings passed to every write; the text export's first line is these joined by tabs.
    const juce::StringArray titles { "Time", "Port", "Message", "Channel", "Data" };

    // Gives a file's bytes as lowercase two-digit hex separated by single spaces, the form the
    // expected strings are written in.
    juce::String hexOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 1);
    }

    // Each test gets its own temporary folder, created here and deleted with all its contents when
    // the fixture is destroyed.
    struct MidiMonitorExportFiles : public ::testing::Test
    {
        juce::File folder = juce::File::createTempFile ("midi-export");

        MidiMonitorExportFiles() { EXPECT_TRUE (folder.createDirectory().wasOk()); }
        ~MidiMonitorExportFiles() override { folder.deleteRecursively(); }

        // Lists everything beneath the temporary folder by relative path, sorted case-sensitively.
        // A listing taken before a write can then be compared with one taken after it, showing
        // that nothing was added or removed, not even a leftover temporary file.
        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;
            for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
                names.add (file.getRelativePathFrom (folder));
            names.sort (false);
            return names;
        }

        // Notes, a controller, pitch bend, clock, SysEx on both ports, a SysEx
        // kept only in part, a row at hours and one that is no whole message.
        const std::vector<MidiMonitorRow> rows {
            row (0, 0, { 0x90, 0x3C, 0x64 }),
            row (1, 1, { 0xB0, 0x07, 0x7F }),
            row (2, 0, { 0xE0, 0x00, 0x40 }),
            row (3, 1, { 0xF8 }),
            row (4, 0, { 0xF0, 0x7D, 0x01, 0x02, 0xF7 }),
            row (5, 1, { 0xF0, 0x00, 0x22, 0x51, 0x10, 0x01, 0x05, 0xF7 }),
            partialSysEx (6, 0, 300),
            row (12345678, 1, { 0x80, 0x3C, 0x00 }),
            row (12345679, 0, { 0xF0, 0x01, 0x02 }), // no end: not whole
        };
    };

    TEST (MidiMonitorExport, TheExtensionNamesTheFormat)
    {
        struct Case { const char* name; std::optional<Format> format; };
        // Only the last extension decides, and its case is ignored: "take.mid.bak" has no format,
        // "dump.SysEx.Syx" is SysEx, and a name with no extension gets std::nullopt.
        const Case cases[] = {
            { "take.mid", Format::midiFile },
            { "take.MID", Format::midiFile },
            { "take.midi", Format::midiFile },
            { "dump.syx", Format::sysEx },
            { "dump.SysEx.Syx", Format::sysEx },
            { "rows.txt", Format::text },
            { "take", std::nullopt },
            { "take.mid.bak", std::nullopt },
            { "take.wav", std::nullopt },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            EXPECT_EQ (MidiMonitorExport::formatOf (juce::File::getCurrentWorkingDirectory().getChildFile (c.name)), c.format);
        }
    }

    // Every format of the same rows: what each file holds and what was left out.
    TEST_F (MidiMonitorExportFiles, EachFormatHoldsWhatItCanOfTheRows)
    {
        using Column = MidiRowFormat::Column;
        // The expected text is built from MidiRowFormat::cellText for every row. This checks that
        // the export uses the table's own cell text, with tabs between cells and CRLF ending every
        // line, header included.
        juce::String text ("Time\tPort\tMessage\tChannel\tData\r\n");
        for (const auto& r : rows)
            text << MidiRowFormat::cellText (r, Column::time) << "\t" << MidiRowFormat::cellText (r, Column::port) << "\t"
                 << MidiRowFormat::cellText (r, Column::message) << "\t" << MidiRowFormat::cellText (r, Column::channel) << "\t"
                 << MidiRowFormat::cellText (r, Column::data) << "\r\n";

        struct Case { const char* name; juce::String expectedHex; juce::String expectedText; int written, partial, notWhole; };
        // Of the nine rows, the SysEx dump keeps the two whole SysEx messages. The MIDI file keeps
        // 7, which is 9 minus the partly kept SysEx and the unterminated one. The text keeps all 9
        // and reports neither count.
        const Case cases[] = {
            { "dump.syx", "f0 7d 01 02 f7 f0 00 22 51 10 01 05 f7", {}, 2, 1, 1 },
            { "rows.txt", {}, text, 9, 0, 0 },
            { "take.mid", {}, {}, 7, 1, 1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto file = folder.getChildFile (c.name);
            const auto outcome = MidiMonitorExport::write (rows, titles, file);

            ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
            EXPECT_EQ (outcome.written, c.written);
            EXPECT_EQ (outcome.partialSysEx, c.partial);
            EXPECT_EQ (outcome.notWhole, c.notWhole);
            if (c.expectedHex.isNotEmpty())
            {
                EXPECT_EQ (hexOf (file), c.expectedHex);
            }
            if (c.expectedText.isNotEmpty())
            {
                EXPECT_EQ (file.loadFileAsString(), c.expectedText);
            }
        }

        // The text's first rows as the table shows them.
        juce::StringArray lines;
        lines.addLines (folder.getChildFile ("rows.txt").loadFileAsString());
        EXPECT_TRUE (lines[1].startsWith ("00:00:00.000\t1\t")) << lines[1];
        EXPECT_TRUE (lines[8].startsWith ("03:25:45.678\t2\t")) << lines[8];
        EXPECT_TRUE (lines[7].contains ("300 bytes")) << lines[7];

        // With the table's Hex switch on, the text's data cells are in hex too.
        const auto hexFile = folder.getChildFile ("hex.txt");
        ASSERT_TRUE (MidiMonitorExport::write (rows, titles, hexFile, MidiRowFormat::Numbers::hexadecimal).result.wasOk());
        juce::StringArray hexLines;
        hexLines.addLines (hexFile.loadFileAsString());
        EXPECT_EQ (hexLines[2].fromLastOccurrenceOf ("\t", false, false),
                   MidiRowFormat::cellText (rows[1], Column::data, MidiRowFormat::Numbers::hexadecimal));
        EXPECT_NE (hexLines[2], lines[2]) << "controller 7, value 127 reads differently in hex";
    }

    // The whole file of a few rows, written out by hand: the header, a tempo
    // track making a tick one millisecond, one track per port, a system message
    // in a sequencer-specific event, a pause longer than one delta time can
    // hold, and a time that went backwards kept in order.
    TEST_F (MidiMonitorExportFiles, MidiFileBytes)
    {
        // Port 0 gets rows at 5, 9 and 300000000 ms; port 1 gets rows at 7 and then 6, out of time
        // order.
        const std::vector<MidiMonitorRow> few {
            row (5, 0, { 0x90, 0x3C, 0x64 }),
            row (7, 1, { 0xF8 }),
            row (6, 1, { 0xFE }),
            row (9, 0, { 0xF0, 0x01, 0xF7 }),
            row (300000000, 0, { 0xC0, 0x05 }),
        };

        const auto file = folder.getChildFile ("few.mid");
        ASSERT_TRUE (MidiMonitorExport::write (few, titles, file).result.wasOk());

        // Delta times are counted per track, so the first port's track gets 5 and then 4 (9 − 5).
        // The gap from 9 to 300000000 ms exceeds 268435455, the largest delta a variable-length
        // quantity holds. That full delta goes to an empty meta event, and the remaining 31564536
        // follows as the program change's delta. On the second port's track, the row at 6 ms
        // follows the one at 7 with delta 0, not a negative delta.
        const juce::StringArray expected {
            "4d 54 68 64 00 00 00 06 00 01 00 03 03 e8",
            "4d 54 72 6b 00 00 00 0b",
            "00 ff 51 03 0f 42 40",
            "00 ff 2f 00",
            "4d 54 72 6b 00 00 00 29",
            "00 ff 03 06 50 6f 72 74 20 31",
            "00 ff 21 01 00",
            "05 90 3c 64",
            "04 f0 02 01 f7",
            "ff ff ff 7f ff 01 00",
            "8f 86 c5 78 c0 05",
            "00 ff 2f 00",
            "4d 54 72 6b 00 00 00 23",
            "00 ff 03 06 50 6f 72 74 20 32",
            "00 ff 21 01 01",
            "07 ff 7f 04 00 22 51 f8",
            "00 ff 7f 04 00 22 51 fe",
            "00 ff 2f 00",
        };
        EXPECT_EQ (hexOf (file), expected.joinIntoString (" "));
    }

    // Rows of which the format can hold nothing: the command fails and the file stays.
    TEST_F (MidiMonitorExportFiles, NothingToWriteLeavesTheFileAlone)
    {
        // Each case offers nothing the target format keeps, or has an unknown extension. A partly
        // kept SysEx is still counted even though the write fails.
        struct Case { const char* what; const char* name; std::vector<MidiMonitorRow> rows; int partial; };
        const Case cases[] = {
            { "no SysEx among them", "notes.syx", { row (0, 0, { 0x90, 60, 1 }), row (1, 1, { 0xF8 }) }, 0 },
            { "only a SysEx kept in part", "part.syx", { partialSysEx (0, 0, 1000) }, 1 },
            { "nothing whole for a MIDI file", "part.mid", { partialSysEx (0, 1, 1000), row (1, 0, { 0x40, 0x01 }) }, 1 },
            { "no rows at all", "empty.txt", {}, 0 },
            { "an extension of no known format", "take.wav", { row (0, 0, { 0x90, 60, 1 }) }, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto file = folder.getChildFile (c.name);
            // An existing file with known content, so the test can show that a failed export
            // neither truncates nor replaces it.
            ASSERT_TRUE (file.replaceWithText ("the old file"));

            const auto outcome = MidiMonitorExport::write (c.rows, titles, file);

            EXPECT_TRUE (outcome.result.failed());
            EXPECT_FALSE (outcome.result.getErrorMessage().isEmpty());
            EXPECT_EQ (outcome.written, 0);
            EXPECT_EQ (outcome.partialSysEx, c.partial);
            EXPECT_EQ (file.loadFileAsString(), "the old file");
        }
    }

    // A write that fails in any format says so and leaves what was there.
    TEST_F (MidiMonitorExportFiles, AFailedWriteKeepsTheOldFile)
    {
        enum class There { nothing, oldFile, aFolder };
        struct Case { const char* what; const char* name; There there; size_t diskRoom; };
        // 1 GiB, enough room that only the missing folder or a folder as the target makes the
        // write fail.
        constexpr size_t roomEnough = 1 << 30;
        const Case cases[] = {
            { "a folder that does not exist", "missing/take", There::nothing, roomEnough },
            { "the disk fills up part way", "old", There::oldFile, 5 },
            { "the target is a folder", "kept", There::aFolder, roomEnough },
        };

        for (const auto& c : cases)
        {
            for (auto format : { Format::midiFile, Format::sysEx, Format::text })
            {
                // The same three situations are tried with each format's extension, so all three
                // formats must fail in the same way.
                const auto target = folder.getChildFile (c.name + MidiMonitorExport::extensionOf (format));
                SCOPED_TRACE (juce::String (c.what) + ", " + target.getFileName());
                if (c.there == There::oldFile)
                {
                    // Written in place: replaceWithText would itself need a temporary file.
                    juce::FileOutputStream out (target);
                    ASSERT_TRUE (out.openedOk());
                    out.writeText ("the old file", false, false, nullptr);
                }
                if (c.there == There::aFolder)
                {
                    ASSERT_TRUE (target.createDirectory().wasOk());
                    ASSERT_TRUE (target.getChildFile ("inside.txt").replaceWithText ("keep me"));
                }
                // Taken after the setup, so the comparison below shows that the failed write added
                // no file, temporary or otherwise, and removed none.
                const auto before = filesInFolder();

                MidiMonitorExport::Outcome outcome;
                {
                    // Scoped to this block so that only the write runs with `diskRoom` bytes of
                    // room; 5 bytes lets the write start and then run out.
                    const DiskThatFills disk (c.diskRoom);
                    outcome = MidiMonitorExport::write (rows, titles, target);
                }

                EXPECT_TRUE (outcome.result.failed());
                EXPECT_FALSE (outcome.result.getErrorMessage().isEmpty());
                EXPECT_EQ (filesInFolder(), before);
                if (c.there == There::oldFile)
                {
                    EXPECT_EQ (target.loadFileAsString(), "the old file");
                }
                if (c.there == There::aFolder)
                {
                    EXPECT_EQ (target.getChildFile ("inside.txt").loadFileAsString(), "keep me");
                }
            }
        }
    }
}
