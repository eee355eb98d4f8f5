/*
 * Tests ControlFrameExport::write and ControlRowFormat::payloadText against one fixed set of rows
 * built by sampleRows. The rows hold five frames, tagged 1 to 5 at 100 ms steps, plus three
 * settlements; the last frame can be cut to a given number of kept bytes. The target file's
 * extension picks the output. A .syx file, in any case, gets the raw frames back to back, and a
 * .txt file gets a tab-separated table with CRLF line ends. Any other name is refused and the
 * existing file is left as it was.
 */
#include "monitoring/ControlFrameExport.h"
#include "monitoring/ControlRowFormat.h"
#include "protocol/ProtocolRequests.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

namespace
{
    // Shown in the table as "Move snapshot 1-05 to 1-13", so banks and slots are displayed
    // counting from one (slot 4 becomes 05 and slot 12 becomes 13).
    const auto move = SysExBytes::of (ProtocolRequests::moveSnapshot (0, 4, 0, 12));
    const auto ack = SysExBytes::frame ({ 0x7E, 0x01 });
    const auto logLine = SysExBytes::frame ({ 0x7F, 0x00 }, "hello");
    const auto listRequest = SysExBytes::of (ProtocolRequests::requestSnapshotList());
    // The payload is the JSON text that payloadText pretty-prints for row 4.
    const auto list = SysExBytes::frame ({ 0x01, 0x05 }, "[{\"bank\":0,\"slot\":4,\"name\":\"Intro\"}]");

    // A move answered by an Ack after 12 ms, a log line, and a list request
    // still waiting while its document was kept only in part.
    ControlFrameRows sampleRows (size_t keepOfTheList)
    {
        ControlFrameRecorder::Taken taken;
        // Tags run from 1 in the order frames are added, and the time is 100 ms per tag. size
        // records the full length while bytes keeps at most keep of them, which is how a frame
        // "kept in part" is made.
        const auto add = [&taken] (const SysExBytes::Bytes& bytes, bool fromController, size_t keep)
        {
            ControlFrameRecorder::Frame frame;
            frame.tag = taken.frames.size() + 1;
            frame.elapsedMs = (juce::uint32) (100 * frame.tag);
            frame.fromController = fromController;
            frame.size = (juce::uint32) bytes.size();
            frame.bytes.assign (bytes.begin(), bytes.begin() + (std::ptrdiff_t) juce::jmin (keep, bytes.size()));
            taken.frames.push_back (frame);
        };
        add (move, false, 1000);
        add (ack, true, 1000);
        add (logLine, true, 1000);
        add (listRequest, false, 1000);
        add (list, true, keepOfTheList);
        // Request 1 first waits, then a later settlement for the same tag turns it into the Ack
        // that the table shows with 12 ms. Request 4 stays waiting.
        taken.settlements.push_back ({ 1, AnswerQueue::Outcome::waiting, 0, 0 });
        taken.settlements.push_back ({ 1, AnswerQueue::Outcome::ack, 2, 12 });
        taken.settlements.push_back ({ 4, AnswerQueue::Outcome::waiting, 0, 0 });

        ControlFrameRows rows;
        rows.add (std::move (taken));
        return rows;
    }

    // Reads the whole file as raw bytes, so the .syx output can be compared exactly.
    SysExBytes::Bytes bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return SysExBytes::Bytes (data, data + block.getSize());
    }

    struct ExportFixture : public ::testing::Test
    {
        // Gives a fresh unused path; SetUp makes a directory there and TearDown deletes it with
        // everything written into it.
        juce::TemporaryFile folder;
        juce::File dir;

        void SetUp() override
        {
            dir = folder.getFile();
            ASSERT_TRUE (dir.createDirectory());
        }
        void TearDown() override { dir.deleteRecursively(); }
    };

    TEST_F (ExportFixture, SysExHoldsExactlyTheFramesBytes)
    {
        // An upper-case ".SYX" is still written as SysEx.
        const auto file = dir.getChildFile ("control.SYX");
        ASSERT_TRUE (ControlFrameExport::write (sampleRows (1000), file).wasOk());

        SysExBytes::Bytes expected;
        for (const auto* frame : { &move, &ack, &logLine, &listRequest, &list })
            expected.insert (expected.end(), frame->begin(), frame->end());
        EXPECT_EQ (bytesOf (file), expected);
    }

    // A frame kept in part goes as its kept bytes, closed so the next one is a frame of its own.
    TEST_F (ExportFixture, SysExClosesAFrameKeptInPart)
    {
        const auto file = dir.getChildFile ("cut.syx");
        ASSERT_TRUE (ControlFrameExport::write (sampleRows (10), file).wasOk());

        SysExBytes::Bytes expected;
        for (const auto* frame : { &move, &ack, &logLine, &listRequest })
            expected.insert (expected.end(), frame->begin(), frame->end());
        // Only the first 10 bytes of the cut frame are written, followed by 0xF7, the SysEx end
        // byte, so that a reader sees the frame as closed.
        expected.insert (expected.end(), list.begin(), list.begin() + 10);
        expected.push_back (0xF7);
        EXPECT_EQ (bytesOf (file), expected);
    }

    TEST_F (ExportFixture, TextHoldsTheColumnsTabSeparated)
    {
        const auto file = dir.getChildFile ("control.txt");
        ASSERT_TRUE (ControlFrameExport::write (sampleRows (1000), file).wasOk());

        EXPECT_EQ (file.loadFileAsString(),
                   "Time (ms)\tDirection\tCommand\tSize\tAnswer\tRound trip\r\n"
                   "100\tTo controller\tMove snapshot 1-05 to 1-13\t11\tAck\t12 ms\r\n"
                   "200\tFrom controller\tAck\t7\t\t\r\n"
                   "300\tFrom controller\tLog line\t12\t\t\r\n"
                   "400\tTo controller\tSnapshot list request\t7\tWaiting\t\r\n"
                   "500\tFrom controller\tSnapshot list\t" + juce::String ((int) list.size()) + "\t\t\r\n");
    }

    // Neither .syx nor .txt: nothing is written, and the file stays as it was.
    TEST_F (ExportFixture, AnyOtherExtensionIsRefusedAndLeavesTheFile)
    {
        // "control.syx.bak" shows that only the last extension counts. The refusal message names
        // ".syx" in every case.
        for (const char* name : { "control.mid", "control", "control.syx.bak" })
        {
            const auto file = dir.getChildFile (name);
            ASSERT_TRUE (file.replaceWithText ("before"));
            const auto result = ControlFrameExport::write (sampleRows (1000), file);
            EXPECT_TRUE (result.failed()) << name;
            EXPECT_TRUE (result.getErrorMessage().contains (".syx")) << name;
            EXPECT_EQ (file.loadFileAsString(), "before") << name;
        }
    }

    struct PayloadCase
    {
        const char* what;
        size_t keep;
        int row;
        const char* expected;
    };

    TEST (ControlRowFormat, PayloadIsPrettyJsonOrHex)
    {
        // row indexes sampleRows in adding order. The move's payload is its four arguments, the
        // Ack has none, and "hello" is shown as hex because it is not JSON. When 10 bytes are
        // kept, six of them come before the payload, leaving the four shown.
        const PayloadCase cases[] = {
            { "a JSON document", 1000, 4, "[\n  {\n    \"bank\": 0,\n    \"slot\": 4,\n    \"name\": \"Intro\"\n  }\n]" },
            { "places", 1000, 0, "00 04 00 0C" },
            { "no payload", 1000, 1, "" },
            { "text that is not JSON", 1000, 2, "68 65 6C 6C 6F" },
            { "a document kept in part", 10, 4, "5B 7B 22 62\n(the first 10 of 43 bytes were kept)" },
        };

        for (const auto& c : cases)
        {
            const auto rows = sampleRows (c.keep);
            EXPECT_EQ (ControlRowFormat::payloadText (rows.getRows()[(size_t) c.row]), juce::String (c.expected)) << c.what;
        }
    }
}
