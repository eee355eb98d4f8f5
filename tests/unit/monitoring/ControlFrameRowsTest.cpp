/*
 * Tests that ControlFrameRows stays within a row count and a byte total. It drops the oldest rows
 * and adds them to getTotalDropped, together with the dropped count each batch carries. Two tests
 * feed batches built by hand. The third drives a Midi link over fake ports from a second thread
 * while the main thread pumps messages. It then checks that every sent line ends up as a row or is
 * counted as dropped, by the rows or by the link.
 */
#include "device/Midi.h"
#include "monitoring/ControlFrameExport.h"
#include "monitoring/ControlFrameRows.h"
#include "monitoring/ControlRowFormat.h"
#include "protocol/ProtocolRequests.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // The time is tag * 10 ms; keep defaults to maxStoredBytes, so by default as much is stored as
    // the recorder would keep.
    ControlFrameRecorder::Frame frameOf (AnswerQueue::Tag tag, const SysExBytes::Bytes& bytes, bool fromController,
                                         size_t keep = ControlFrameRecorder::maxStoredBytes)
    {
        ControlFrameRecorder::Frame frame;
        frame.tag = tag;
        frame.elapsedMs = (juce::uint32) tag * 10;
        frame.fromController = fromController;
        frame.size = (juce::uint32) bytes.size();
        frame.bytes.assign (bytes.begin(), bytes.begin() + (std::ptrdiff_t) juce::jmin (keep, bytes.size()));
        return frame;
    }

    ControlFrameRecorder::Taken batchOf (AnswerQueue::Tag firstTag, int count, const SysExBytes::Bytes& bytes)
    {
        ControlFrameRecorder::Taken taken;
        for (int i = 0; i < count; ++i)
            taken.frames.push_back (frameOf (firstTag + (AnswerQueue::Tag) i, bytes, true));
        return taken;
    }

    // The rows stay within their count and bytes however many batches come:
    // the oldest go and are counted, with what the link dropped before them.
    TEST (ControlFrameRows, StayBoundedUnderAFloodOfLogLines)
    {
        const auto line = SysExBytes::frame ({ 0x7F, 0x00 }, "tick");
        // At most 500 rows and 64 * 1024 stored bytes.
        ControlFrameRows rows (500, 64 * 1024);
        AnswerQueue::Tag next = 1;
        juce::uint64 droppedByTheLink = 0;

        // 200 batches of 300 frames make 60,000 frames, and each batch also reports 7 frames
        // dropped by the link, 1,400 in all.
        for (int batch = 0; batch < 200; ++batch)
        {
            auto taken = batchOf (next, 300, line);
            taken.dropped = 7;
            droppedByTheLink += 7;
            next += 300;
            const auto change = rows.add (std::move (taken));
            EXPECT_LE (rows.size(), 500);
            EXPECT_EQ (change.appended, 300);
        }

        EXPECT_EQ (rows.size(), 500);
        EXPECT_LE (rows.getStoredBytes(), (size_t) 64 * 1024);
        EXPECT_EQ (rows.getTotalReceived(), 60000u);
        // 60,000 received minus the 500 kept gives 59,500 pushed out; adding the 1,400 the link
        // dropped gives 60,900.
        EXPECT_EQ (rows.getTotalDropped(), 60000u - 500u + droppedByTheLink);
        EXPECT_EQ (rows.getRows().back().frame.tag, next - 1);
        // The 500 rows left are the newest ones, tags next - 500 to next - 1.
        EXPECT_EQ (rows.getRows().front().frame.tag, next - 500);

        // One batch bigger than the table: only its newest rows are new.
        const auto change = rows.add (batchOf (next, 1200, line));
        // Tags next to next + 1199 arrive, but only the last 500 fit, starting at next + 700. All
        // 500 earlier rows leave the front.
        EXPECT_EQ (change.appended, 500);
        EXPECT_EQ (change.removedFromFront, 500);
        EXPECT_EQ (rows.getRows().front().frame.tag, next + 700);
    }

    // The bytes limit too: big documents push out the oldest rows.
    TEST (ControlFrameRows, BigDocumentsMakeRoomByBytes)
    {
        // Each document is about 30,000 bytes, so the 100,000-byte limit, checked after every add,
        // is reached long before the 2,000-row limit. Ten documents leave three rows and seven
        // dropped.
        const auto document = SysExBytes::frame ({ 0x01, 0x05 }, juce::String::repeatedString ("y", 30000));
        ControlFrameRows rows (2000, 100000);
        for (AnswerQueue::Tag tag = 1; tag <= 10; ++tag)
        {
            ControlFrameRecorder::Taken taken;
            taken.frames.push_back (frameOf (tag, document, true));
            rows.add (std::move (taken));
            EXPECT_LE (rows.getStoredBytes(), 100000u);
        }
        EXPECT_EQ (rows.size(), 3);
        EXPECT_EQ (rows.getTotalDropped(), 7u);
    }

    // Log lines at full speed through the link: the window's rows stay capped
    // and every line is either a row or counted as dropped.
    TEST (ControlFrameRows, ALinkFloodedWithLogLinesKeepsTheRowsCapped)
    {
        struct Collector : public RecordingHandler
        {
            // Built with only a row limit of 1,000.
            ControlFrameRows rows { 1000 };
            void addControlFrames (ControlFrameRecorder::Taken& taken) override { rows.add (std::move (taken)); }
            void addLogLines (juce::uint64, const juce::StringArray&) override {}
        } handler;

        FakeMidiPortSystem ports;
        ports.addController();
        Midi midi (handler, ports);
        ASSERT_TRUE (midi.openInputs());

        constexpr int lines = 30000;
        const auto line = SysExBytes::message ({ 0x7F, 0x00 }, "adc 512");
        // Lines arrive from another thread while this thread pumps messages, as they would from a
        // real MIDI input.
        std::thread input ([&] { for (int i = 0; i < lines; ++i) ports.deliverTo ("in3", line); });
        // Done once the rows plus the rows' own drop count reach the 30,000 lines sent.
        const auto allCame = [&] { return handler.rows.size() + handler.rows.getTotalDropped() >= (juce::uint64) lines; };
        // Caps the wait at 30 s, so a lost line fails the checks below instead of hanging the
        // test.
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (! allCame() && juce::Time::getMillisecondCounter() < deadline)
        {
            MessagePump::runUntil (allCame, 100);
            // Checked between pumps, so the 1,000-row cap holds while lines are still arriving and
            // not only at the end.
            EXPECT_LE (handler.rows.size(), 1000);
        }
        input.join();
        // Hands over any frames the link still holds once the sending thread has finished.
        midi.deliverControlFrames();

        // Lines dropped by the link and lines received by the rows together account for every line
        // sent.
        EXPECT_EQ (handler.rows.getTotalReceived() + midi.getControlFramesDropped(), (juce::uint64) lines);
        EXPECT_EQ ((juce::uint64) handler.rows.size() + handler.rows.getTotalDropped(), (juce::uint64) lines);
        EXPECT_EQ (handler.rows.size(), 1000);
        EXPECT_EQ (midi.getControlFramesRecorded(), (juce::uint64) lines);
        // Every recorded line gets the next tag from 1, so the last of the 30,000 has tag 30,000.
        EXPECT_EQ (handler.rows.getRows().back().frame.tag, (AnswerQueue::Tag) lines) << "the newest line is the last row";
        EXPECT_EQ (ControlRowFormat::name (handler.rows.getRows().back()), "Log line");
    }
}
