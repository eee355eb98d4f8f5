/*
 * Tests a view of recorded control frames through its payload pane, row table, counters and
 * export. The fixture gives the view two frames: a device-information request going out and a JSON
 * answer coming in, joined by one settlement. Each test then works on the table selection, on
 * further frame batches or on scripted save dialogs. Export answers come from ScriptedUserDialogs,
 * which records every question and message in order so the tests can compare their kind and text.
 */
#include "monitoring/ControlRowFormat.h"
#include "monitoring/ControlView.h"
#include "protocol/ProtocolRequests.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

namespace
{
    // Builds a recorded frame whose elapsed time equals its tag, so frames added in tag order also
    // stay in time order, and whose size is taken from the bytes given.
    ControlFrameRecorder::Frame frameOf (AnswerQueue::Tag tag, const SysExBytes::Bytes& bytes, bool fromController)
    {
        ControlFrameRecorder::Frame frame;
        frame.tag = tag;
        frame.elapsedMs = (juce::uint32) tag;
        frame.fromController = fromController;
        frame.size = (juce::uint32) bytes.size();
        frame.bytes = bytes;
        return frame;
    }

    // Every test starts from the same two rows: row 0 is the request (tag 1) and row 1 is the
    // answer (tag 2).
    struct ControlViewFixture : public ::testing::Test
    {
        ScriptedUserDialogs dialogs;
        ControlView view { &dialogs };
        // The TemporaryFile only supplies a unique path; SetUp turns that path into a directory
        // and TearDown removes it with everything written into it.
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();
        const SysExBytes::Bytes request = SysExBytes::of (ProtocolRequests::requestDeviceInfo());
        // A framed answer whose JSON body carries the serial the payload tests look for.
        const SysExBytes::Bytes info = SysExBytes::frame ({ 0x01, 0x7F }, "{\"serial\":\"QV1\"}");

        void SetUp() override
        {
            ASSERT_TRUE (folder.createDirectory());
            view.setSize (800, 400);
            ControlFrameRecorder::Taken taken;
            taken.frames = { frameOf (1, request, false), frameOf (2, info, true) };
            // Links request tag 1 to answer tag 2. The last value, 9, is what row 0 is expected to
            // show as its "9 ms" round trip.
            taken.settlements = { { 1, AnswerQueue::Outcome::document, 2, 9 } };
            view.addFrames (taken);
        }

        void TearDown() override { folder.deleteRecursively(); }
    };

    TEST_F (ControlViewFixture, TheSelectedRowsPayloadShowsBelow)
    {
        // Nothing is selected yet, so the payload pane starts empty.
        EXPECT_EQ (view.getPayloadText(), "");
        view.getRowTable().getTable().selectRow (1);
        // The answer's JSON is shown re-indented with two spaces and one key per line, not as the
        // compact text it arrived in.
        EXPECT_EQ (view.getPayloadText(), "{\n  \"serial\": \"QV1\"\n}");
        view.getRowTable().getTable().selectRow (0);
        // The request row carries no payload, so selecting it clears the pane.
        EXPECT_EQ (view.getPayloadText(), "");
        // The settled request row shows the kind of answer and the round trip taken from the
        // settlement.
        EXPECT_EQ (view.getRowTable().getCellText (0, ControlRowFormat::answerColumn), "Device information");
        EXPECT_EQ (view.getRowTable().getCellText (0, ControlRowFormat::roundTripColumn), "9 ms");
    }

    // The selection stays on its frame while older rows make room, and goes with it.
    TEST_F (ControlViewFixture, TheSelectionFollowsItsFrame)
    {
        view.getRowTable().getTable().selectRow (1);
        // Adds defaultMaxRows - 1 frames, which brings the total to defaultMaxRows + 1. Exactly
        // one row, the request, must go, and the selected answer moves from row 1 to row 0.
        for (AnswerQueue::Tag tag = 3; tag < 3 + ControlFrameRows::defaultMaxRows - 1; ++tag)
        {
            ControlFrameRecorder::Taken taken;
            taken.frames = { frameOf (tag, request, false) };
            view.addFrames (taken);
        }
        EXPECT_EQ (view.getRowTable().getTable().getSelectedRow(), 0) << "the document's row is now the oldest";
        EXPECT_TRUE (view.getPayloadText().contains ("QV1"));

        ControlFrameRecorder::Taken more;
        // One more frame pushes out the selected answer row too, so the selection has to be
        // cleared instead of moving onto another frame.
        more.frames = { frameOf (5000, request, false) };
        more.dropped = 3;
        view.addFrames (more);
        EXPECT_EQ (view.getRowTable().getTable().getSelectedRow(), -1);
        EXPECT_EQ (view.getPayloadText(), "");
        // The frames seen are 2 + (defaultMaxRows - 1) + 1. The 5 dropped matches the two rows
        // pushed out plus the 3 this batch reports.
        EXPECT_EQ (view.getCountText(), "2,002 frames, 5 dropped");
    }

    // One export round: the file name the dialog returns, and whether the view is expected to
    // write to it.
    struct ExportCase
    {
        const char* name;
        bool written;
    };

    // The extension chosen decides the format; the user hears where it went or why not.
    TEST_F (ControlViewFixture, ExportWritesTheChosenFormatAndSaysWhere)
    {
        // .mid is not among the formats the save dialog offers, so that round must leave the file
        // alone.
        const ExportCase cases[] = { { "frames.syx", true }, { "frames.txt", true }, { "frames.mid", false } };

        for (const auto& c : cases)
        {
            const auto file = folder.getChildFile (c.name);
            // Old content is written first, so a refused export can be seen to keep it and a
            // written one to replace it.
            ASSERT_TRUE (file.replaceWithText ("before"));
            dialogs.filesToSave.push_back (file);
            // Earlier rounds' questions are cleared, so index 0 is this round's save question and
            // index 1 its message.
            dialogs.asked.clear();
            view.exportRows();

            ASSERT_EQ (dialogs.asked.size(), 2u) << c.name;
            EXPECT_EQ (dialogs.asked[0].kind, "save");
            EXPECT_EQ (dialogs.asked[0].text, "*.syx;*.txt");
            EXPECT_EQ (dialogs.asked[1].kind, "message");
            // Whether it succeeds or fails, the message names the full path of the chosen file.
            EXPECT_TRUE (dialogs.asked[1].text.contains (file.getFullPathName())) << dialogs.asked[1].text;

            if (! c.written)
            {
                EXPECT_EQ (file.loadFileAsString(), "before");
                EXPECT_TRUE (dialogs.asked[1].text.contains ("could not")) << dialogs.asked[1].text;
                continue;
            }

            EXPECT_TRUE (dialogs.asked[1].text.startsWith ("2 frames were written")) << dialogs.asked[1].text;
            if (file.hasFileExtension ("syx"))
            {
                juce::MemoryBlock block;
                ASSERT_TRUE (file.loadFileAsData (block));
                auto expected = request;
                // A .syx export is the raw bytes of every shown frame joined in row order, with
                // nothing in between: the request, then the answer.
                expected.insert (expected.end(), info.begin(), info.end());
                EXPECT_EQ (SysExBytes::Bytes (static_cast<const juce::uint8*> (block.getData()),
                                              static_cast<const juce::uint8*> (block.getData()) + block.getSize()), expected);
            }
            else
            {
                // Any other accepted extension gets the tab-separated text table, which starts
                // with its header row.
                EXPECT_TRUE (file.loadFileAsString().startsWith ("Time (ms)\tDirection\t"));
            }
        }
    }

    TEST_F (ControlViewFixture, CancelWritesNothingAndSaysNothing)
    {
        // No file is queued, so the save question comes back cancelled.
        view.exportRows();
        ASSERT_EQ (dialogs.asked.size(), 1u);
        EXPECT_EQ (dialogs.asked[0].kind, "save");
        // The folder created in SetUp must still hold no files.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
    }
}
