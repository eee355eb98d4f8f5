/*
 * Exercises ControlFrameRecorder, which keeps recorded frames until take() drains them, bounded by
 * both a frame count and a byte count. The tests flood it to check that only the newest frames fit
 * and the rest are counted as dropped. They check that an overlong frame keeps its first
 * maxStoredBytes bytes and its full size. They also check that frames recorded from two threads
 * get consecutive tags while the settlements stay in the order they were sent.
 */
#include "device/ControlFrameRecorder.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // A fixed log frame, so every recorded frame has the same size and the byte limit maps to a
    // frame count.
    const auto logLine = SysExBytes::frame ({ 0x7F, 0x00 }, "voltage 5.01 V, temperature 31 C");

    // Sums the bytes actually stored in the taken frames, so they can be checked against the byte
    // limit.
    size_t storedBytes (const ControlFrameRecorder::Taken& taken)
    {
        size_t total = 0;
        for (const auto& frame : taken.frames)
            total += frame.bytes.size();
        return total;
    }

    struct FloodCase
    {
        int maxFrames;
        size_t maxBytes;
        int pushed;
        size_t expectedKept;
    };

    // A controller logging at full speed while the window takes nothing: what
    // waits stays within both limits, the newest are kept and the rest counted.
    TEST (ControlFrameRecorder, AFloodKeepsTheNewestWithinBothLimits)
    {
        const auto line = logLine.size();
        // In the second case the byte limit binds: the number of frames kept is maxStoredBytes
        // divided by the frame size, rounded down.
        const FloodCase cases[] = {
            { 2000, ControlFrameRecorder::defaultMaxBytes, 100000, 2000 },              // the frame count limits
            { 100000, ControlFrameRecorder::maxStoredBytes, 100000, ControlFrameRecorder::maxStoredBytes / line }, // the bytes do
            { 50, ControlFrameRecorder::defaultMaxBytes, 30, 30 },                       // nothing to drop
        };

        for (const auto& c : cases)
        {
            ControlFrameRecorder recorder (c.maxFrames, c.maxBytes);
            int wakes = 0;
            for (int i = 0; i < c.pushed; ++i)
            {
                bool wake = false;
                // The loop index is passed as the elapsed time, so each frame's elapsedMs tells
                // which push it came from.
                recorder.record (true, (juce::uint32) i, logLine.data(), logLine.size(), wake);
                wakes += wake ? 1 : 0;
            }

            const auto taken = recorder.take();
            EXPECT_EQ (wakes, 1) << "one wake-up for the whole flood";
            ASSERT_EQ (taken.frames.size(), c.expectedKept) << c.maxFrames;
            EXPECT_EQ (taken.dropped, (juce::uint64) c.pushed - c.expectedKept);
            EXPECT_EQ (recorder.getDropped(), taken.dropped);
            EXPECT_EQ (recorder.getRecorded(), (juce::uint64) c.pushed);
            EXPECT_LE (storedBytes (taken), c.maxBytes);
            // Tags start at 1, so the last of c.pushed frames has the tag c.pushed.
            EXPECT_EQ (taken.frames.back().tag, (AnswerQueue::Tag) c.pushed) << "the newest stays";
            // The oldest kept frame is the one pushed at index pushed minus kept, for example
            // 100000 - 2000 = 98000 in the first case.
            EXPECT_EQ (taken.frames.front().elapsedMs, (juce::uint32) (c.pushed - (int) c.expectedKept)) << "the oldest went";
            // A second take finds nothing, because take empties the recorder.
            EXPECT_TRUE (recorder.take().frames.empty());
        }
    }

    // A long document keeps its first bytes and its whole size.
    TEST (ControlFrameRecorder, KeepsTheFirstBytesOfALongFrameAndItsSize)
    {
        const auto document = SysExBytes::frame ({ 0x01, 0x01 }, juce::String::repeatedString ("x", 200000));
        ControlFrameRecorder recorder;
        bool wake = false;
        const auto tag = recorder.record (true, 5, document.data(), document.size(), wake);

        const auto taken = recorder.take();
        ASSERT_EQ (taken.frames.size(), 1u);
        const auto& frame = taken.frames[0];
        EXPECT_EQ (frame.tag, tag);
        EXPECT_EQ (frame.size, (juce::uint32) document.size());
        // The stored bytes stop at maxStoredBytes, while size keeps the frame's full length.
        ASSERT_EQ (frame.bytes.size(), ControlFrameRecorder::maxStoredBytes);
        EXPECT_TRUE (std::equal (frame.bytes.begin(), frame.bytes.end(), document.begin()));
    }

    // Frames from the input thread and the sender's, pairings from the message
    // thread: every tag once, the pairings after the frames they name.
    TEST (ControlFrameRecorder, TagsFramesFromSeveralThreadsInOrder)
    {
        // Limits far above what the test records, so nothing is dropped and every tag stays
        // visible.
        ControlFrameRecorder recorder (100000, 64 * 1024 * 1024);
        constexpr int perThread = 3000; // pairings below their cap
        std::thread input ([&]
        {
            for (int i = 0; i < perThread; ++i)
            {
                bool wake = false;
                recorder.record (true, 0, logLine.data(), logLine.size(), wake);
            }
        });

        bool wake = false;
        std::vector<AnswerQueue::Tag> sent;
        for (int i = 0; i < perThread; ++i)
        {
            sent.push_back (recorder.record (false, 0, logLine.data(), logLine.size(), wake));
            // Each settlement is recorded right after its frame on the same thread, so it always
            // follows the frame it names.
            recorder.settled ({ sent.back(), AnswerQueue::Outcome::waiting, 0, 0 }, wake);
        }
        input.join();

        const auto taken = recorder.take();
        ASSERT_EQ (taken.frames.size(), (size_t) 2 * perThread);
        // Tags run from 1 to 6000 in stored order, with no gaps or repeats across the two threads.
        for (size_t i = 0; i < taken.frames.size(); ++i)
            EXPECT_EQ (taken.frames[i].tag, (AnswerQueue::Tag) i + 1);

        ASSERT_EQ (taken.settlements.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ (taken.settlements[i].request, sent[i]);
    }
}
