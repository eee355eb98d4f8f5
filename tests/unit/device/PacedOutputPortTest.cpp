/*
 * Tests PacedOutputPort, which queues messages and writes them through a Link on its own thread at
 * a fixed number of bytes per second. SysEx goes out in pieces of at most maxPieceBytes, other
 * messages go whole, and getProgress reports bytes queued and bytes sent. A manual clock that
 * moves only when the port waits makes each write's time exact: it is the bytes already written
 * divided by the rate. Other tests cover stopping chosen SysEx frames, a failing write, closing
 * during a long or stuck write, and how WholeMessageLink splits frames. Further tests cover
 * AlsaSequencerOutput's identifier parsing and a preset upload through the Midi link, whose
 * progress follows the pieces let out.
 */
#include "device/AlsaSequencerOutput.h"
#include "device/PacedOutputPort.h"
#include "device/WholeMessageLink.h"
#include "presets/PresetUpload.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>

namespace
{
    // Bytes per second for every paced port in these tests. At this rate 420 KB (430080 bytes)
    // takes about 5.3 s.
    constexpr int rate = 81000;

    // Time that passes only when the port waits, so pacing is exact and instant.
    class ManualClock : public PacedOutputPort::Clock
    {
    public:
        double now() override { return time; }

        // The port's condition variable and lock are ignored. Time jumps to the deadline at once
        // and never goes backwards.
        void waitUntil (double until, std::condition_variable&, std::unique_lock<std::mutex>&) override
        {
            time = std::max (time, until);
        }

    private:
        double time = 0.0;
    };

    // Records each write with the port's time, and can fail or pause at a chosen write.
    class RecordingLink : public PacedOutputPort::Link
    {
    public:
        // One call from the port: the bytes handed over, whether they came as a SysEx piece or as
        // a whole message, and the clock's time at that moment.
        struct Write { std::vector<juce::uint8> bytes; bool sysExPiece; double time; };

        explicit RecordingLink (PacedOutputPort::Clock* c) : clock (c) {}

        // Outlives the link, which the port owns.
        struct Log
        {
            std::mutex lock;
            std::vector<Write> writes;
        };
        // Tests that destroy the port keep this pointer, so the writes can still be read after the
        // link is gone.
        const std::shared_ptr<Log> log = std::make_shared<Log>();

        bool writeMessage (const juce::MidiMessage& message) override
        {
            return record (message.getRawData(), message.getRawDataSize(), false);
        }

        bool writeSysExPiece (const juce::uint8* data, int size) override
        {
            return record (data, size, true);
        }

        // As the system's links: once aborted, nothing more reaches the receiver.
        void abort() override { aborted = true; }

        std::vector<Write> takeWrites()
        {
            const std::lock_guard<std::mutex> guard (log->lock);
            return log->writes;
        }

        // Called on the port's thread with the number of writes so far, as each write begins.
        std::function<void (int)> beforeWrite;
        // The write with this index fails and is not recorded. -1 never matches, since indexes
        // start at 0.
        int failAtWrite = -1;

    private:
        bool record (const juce::uint8* data, int size, bool piece)
        {
            // The index is read under the lock, which is then released, so beforeWrite runs
            // without it and can read progress or stop frames on the port.
            int index = 0;
            {
                const std::lock_guard<std::mutex> guard (log->lock);
                index = (int) log->writes.size();
            }

            if (beforeWrite)
                beforeWrite (index);

            // A failed or aborted write leaves no record, so the log holds only what reached the
            // receiver.
            if (index == failAtWrite || aborted)
                return false;

            const std::lock_guard<std::mutex> guard (log->lock);
            // With no clock, the time is 0; those tests check only the bytes, not the schedule.
            log->writes.push_back ({ std::vector<juce::uint8> (data, data + size), piece, clock != nullptr ? clock->now() : 0.0 });
            return true;
        }

        PacedOutputPort::Clock* clock;
        std::atomic<bool> aborted { false };
    };

    // totalBytes includes F0 and F7, so sysExOfSize(2) is just F0 F7.
    juce::MidiMessage sysExOfSize (int totalBytes)
    {
        // F0, then data bytes 0..127 over and over, then F7.
        std::vector<juce::uint8> bytes ((size_t) totalBytes);
        bytes.front() = 0xf0;
        for (int i = 1; i < totalBytes - 1; ++i)
            bytes[(size_t) i] = (juce::uint8) (i % 128);
        bytes.back() = 0xf7;
        return juce::MidiMessage (bytes.data(), totalBytes);
    }

    std::vector<juce::uint8> bytesOf (const juce::MidiMessage& message)
    {
        return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
    }

    // The port is done when its sent count catches up with its queued count. The wait gives up
    // after 20 s, so a hung port fails the test instead of blocking it.
    bool waitUntilDone (PacedOutputPort& port)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto progress = port.getProgress();
            if (progress.sent == progress.queued)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return false;
    }

    // Both raw pointers are set before the port is built and then owned by it; the test keeps them
    // only for inspection.
    struct PortFixture
    {
        ManualClock* clock = new ManualClock();
        RecordingLink* link = new RecordingLink (clock);
        PacedOutputPort port { std::unique_ptr<PacedOutputPort::Link> (link), rate, std::unique_ptr<PacedOutputPort::Clock> (clock) };
    };

    TEST (PacedOutputPort, SendsEveryMessageWholeInPiecesAtTheStatedRate)
    {
        struct Case { const char* name; std::vector<int> sysExSizes; };
        // With pieces of maxPieceBytes (256 here), a 257-byte frame goes out as 256 + 1 and a
        // 4896-byte frame as 19 × 256 + 32.
        const Case cases[] = {
            { "smallest frame", { 2 } },
            { "exactly one piece", { 256 } },
            { "one byte over a piece", { 257 } },
            { "the demo's preset", { 4896 } },
            { "over the driver's 4 KB, twice", { 4097, 9000 } },
            { "420 KB", { 420 * 1024 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            PortFixture f;
            std::vector<juce::MidiMessage> sent;
            for (auto size : c.sysExSizes)
            {
                sent.push_back (sysExOfSize (size));
                sent.push_back (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
            }
            for (const auto& message : sent)
                f.port.sendMessageNow (message);

            ASSERT_TRUE (waitUntilDone (f.port));
            const auto writes = f.link->takeWrites();

            // The messages come out whole and in order, each SysEx in pieces of at most 256 bytes.
            std::vector<juce::uint8> expected, received;
            for (const auto& message : sent)
            {
                const auto b = bytesOf (message);
                expected.insert (expected.end(), b.begin(), b.end());
            }
            double bytesBefore = 0;
            for (const auto& write : writes)
            {
                EXPECT_LE (write.bytes.size(), (size_t) PacedOutputPort::maxPieceBytes);
                // Every message in these cases starts with 0x90 if it is a note and 0xF0 if it is
                // a SysEx. So a write starting with anything other than 0x90 must be a SysEx
                // piece.
                EXPECT_EQ (write.sysExPiece, write.bytes[0] != 0x90); // only the notes go whole
                // No write before its time at 81,000 bytes per second, and none later (the clock only moves by waiting).
                EXPECT_NEAR (write.time, bytesBefore / rate, 1e-9);
                bytesBefore += (double) write.bytes.size();
                received.insert (received.end(), write.bytes.begin(), write.bytes.end());
            }
            EXPECT_EQ (received, expected);
            // queued counts the bytes of whole messages, not the number of writes.
            EXPECT_EQ (f.port.getProgress().queued, (juce::int64) expected.size());
            EXPECT_FALSE (f.port.hasFailed());
        }
    }

    TEST (PacedOutputPort, ProgressCountsTheBytesThatHaveLeft)
    {
        PortFixture f;
        std::vector<MidiOutputPort::Progress> seen;
        f.link->beforeWrite = [&] (int) { seen.push_back (f.port.getProgress()); };

        f.port.sendMessageNow (sysExOfSize (1000));
        ASSERT_TRUE (waitUntilDone (f.port));

        // 1000 bytes go out as 256, 256, 256 and 232, so there are four writes. Progress is read
        // as each one begins, before its bytes count as sent.
        ASSERT_EQ (seen.size(), 4u);
        const juce::int64 expectedSent[] = { 0, 256, 512, 768 };
        for (size_t i = 0; i < seen.size(); ++i)
        {
            EXPECT_EQ (seen[i].queued, 1000);
            EXPECT_EQ (seen[i].sent, expectedSent[i]);
        }
        EXPECT_EQ (f.port.getProgress().sent, 1000);
    }

    TEST (PacedOutputPort, StopClosesTheFrameUnderWayAndDropsOnlyTheChosenMessages)
    {
        // Queued: a SysEx of 2000 bytes at 0, a note at 2000, a SysEx of 600 at 2003, a SysEx of 300 at 2603.
        // The stop comes while write number `stopDuringWrite` is going on; that write still completes.
        struct Case { const char* name; juce::int64 from, to; int stopDuringWrite; std::vector<size_t> sizesOut; };
        // In each row, a SysEx stops only if it starts inside [from, to). Row 1 cuts the first
        // frame after four pieces and closes it with a single F7. Row 2 drops the 600-byte frame
        // before any byte of it goes. Row 4 covers only the note at 2000, and a note is never
        // stopped.
        const Case cases[] = {
            { "the first, under way", 0, 1, 3, { 256, 256, 256, 256, 1, 3, 256, 256, 88, 256, 44 } },
            { "the second, before it began", 2003, 2004, 3, { 256, 256, 256, 256, 256, 256, 256, 208, 3, 256, 44 } },
            { "the first and the second; the note between still goes", 0, 2004, 1, { 256, 256, 1, 3, 256, 44 } },
            { "a range that starts inside a message stops nothing", 1, 2003, 1, { 256, 256, 256, 256, 256, 256, 256, 208, 3, 256, 256, 88, 256, 44 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            PortFixture f;
            // The stop comes from inside the link's write, so the test shows exactly which piece
            // was under way.
            f.link->beforeWrite = [&] (int index)
            {
                if (index == c.stopDuringWrite)
                    f.port.stopSysEx (c.from, c.to);
            };

            f.port.sendMessageNow (sysExOfSize (2000));
            f.port.sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
            f.port.sendMessageNow (sysExOfSize (600));
            f.port.sendMessageNow (sysExOfSize (300));
            ASSERT_TRUE (waitUntilDone (f.port));

            std::vector<size_t> sizes;
            for (const auto& write : f.link->takeWrites())
                sizes.push_back (write.bytes.size());
            EXPECT_EQ (sizes, c.sizesOut);

            // A cut frame still ends, so the receiver never waits for the rest.
            const auto writes = f.link->takeWrites();
            for (const auto& write : writes)
            {
                if (write.bytes.size() == 1)
                {
                    EXPECT_EQ (write.bytes[0], 0xf7);
                }
            }
            // queued stays 2903 (2000 + 3 + 600 + 300) after a stop, and waitUntilDone returned,
            // so sent also reached 2903 although fewer bytes went out.
            EXPECT_EQ (f.port.getProgress().queued, 2903);
        }
    }

    TEST (PacedOutputPort, AFailedWriteDropsEverythingAfterIt)
    {
        PortFixture f;
        // Index 2 is the third write, the 1000-byte frame's third piece. That piece and the note
        // after it are never written.
        f.link->failAtWrite = 2;
        f.port.sendMessageNow (sysExOfSize (1000));
        f.port.sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        ASSERT_TRUE (waitUntilDone (f.port));

        EXPECT_TRUE (f.port.hasFailed());
        EXPECT_EQ (f.link->takeWrites().size(), 2u);

        // After a failure, a new message is counted as sent at once and never reaches the link.
        f.port.sendMessageNow (juce::MidiMessage::noteOff (1, 60));
        EXPECT_EQ (f.port.getProgress().sent, f.port.getProgress().queued);
        EXPECT_EQ (f.link->takeWrites().size(), 2u);
    }

    // On the steady clock a 420 KB message takes over five seconds; closing the
    // port does not wait for it, and the receiver gets a closed frame.
    TEST (PacedOutputPort, ClosingDuringALongSendEndsTheFrame)
    {
        auto* link = new RecordingLink (nullptr);
        const auto log = link->log;
        std::atomic<int> writes { 0 };
        // Counts the writes that have begun, so the test knows the port is partway through the
        // long frame before closing it.
        link->beforeWrite = [&] (int index) { writes = index + 1; };
        auto port = std::make_unique<PacedOutputPort> (std::unique_ptr<PacedOutputPort::Link> (link), rate);
        port->sendMessageNow (sysExOfSize (420 * 1024));

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (writes < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_GE (writes.load(), 3);

        port.reset();

        const std::lock_guard<std::mutex> guard (log->lock);
        // At least three pieces began before the close, and the last record is the F7 that ends
        // the frame. That is well under the 1680 pieces (430080 / 256) a full send needs.
        ASSERT_GE (log->writes.size(), 4u);
        EXPECT_LT (log->writes.size(), (size_t) (420 * 1024 / PacedOutputPort::maxPieceBytes));
        EXPECT_EQ (log->writes.back().bytes, std::vector<juce::uint8> { 0xf7 });

        // On the wire: the frame's first whole pieces, unchanged, then its end.
        std::vector<juce::uint8> wire;
        for (const auto& write : log->writes)
            wire.insert (wire.end(), write.bytes.begin(), write.bytes.end());
        auto expected = bytesOf (sysExOfSize (420 * 1024));
        // Everything before the closing F7 must be whole 256-byte pieces of the frame, taken from
        // its start.
        expected.resize ((log->writes.size() - 1) * (size_t) PacedOutputPort::maxPieceBytes);
        expected.push_back (0xf7);
        EXPECT_EQ (wire, expected);
    }

    // A link like the rawmidi output: a write waits for room that never comes
    // (the controller stopped reading) until the port asks it to give up.
    class StuckLink : public PacedOutputPort::Link
    {
    public:
        struct State
        {
            std::mutex lock;
            std::condition_variable changed;
            bool writing = false, aborted = false, endedByAbort = false;
        };
        const std::shared_ptr<State> state = std::make_shared<State>();

        bool writeMessage (const juce::MidiMessage&) override { return waitForRoom(); }
        bool writeSysExPiece (const juce::uint8*, int) override { return waitForRoom(); }

        void abort() override
        {
            const std::lock_guard<std::mutex> guard (state->lock);
            state->aborted = true;
            state->changed.notify_all();
        }

    private:
        // Stays blocked until abort is called or 20 s pass, and then always fails the write.
        // endedByAbort is true only if abort ended the wait.
        bool waitForRoom()
        {
            std::unique_lock<std::mutex> guard (state->lock);
            state->writing = true;
            state->changed.notify_all();
            state->endedByAbort = state->changed.wait_for (guard, std::chrono::seconds (20), [this] { return state->aborted; });
            return false;
        }
    };

    TEST (PacedOutputPort, ClosingEndsAWriteThatWaitsForRoom)
    {
        auto* link = new StuckLink();
        const auto state = link->state;
        auto port = std::make_unique<PacedOutputPort> (std::unique_ptr<PacedOutputPort::Link> (link), rate);
        port->sendMessageNow (sysExOfSize (1000));

        {
            std::unique_lock<std::mutex> guard (state->lock);
            // The port is closed only after its thread is inside the stuck write.
            ASSERT_TRUE (state->changed.wait_for (guard, std::chrono::seconds (20), [&] { return state->writing; }));
        }

        port.reset();

        const std::lock_guard<std::mutex> guard (state->lock);
        EXPECT_TRUE (state->endedByAbort);
    }

    // The Windows output: what JUCE's MidiOutput::sendMessageNow would be handed,
    // with the port's time (on the manual clock; the steady one when closing is tested).
    struct WholeMessageFixture
    {
        struct Sent { std::vector<juce::uint8> bytes; double time; };

        explicit WholeMessageFixture (bool steadyClock = false)
        {
            // With the steady clock there is no manual clock to read, so times are recorded as 0.
            auto* manual = steadyClock ? nullptr : new ManualClock();
            port = std::make_unique<PacedOutputPort> (std::make_unique<WholeMessageLink> ([this, manual] (const juce::MidiMessage& message)
                                                                                          { record (message, manual != nullptr ? manual->now() : 0.0); }),
                                                      rate, std::unique_ptr<PacedOutputPort::Clock> (manual));
        }

        std::vector<Sent> takeSent()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return sent;
        }

        static std::vector<size_t> sizesOf (const std::vector<Sent>& all)
        {
            std::vector<size_t> sizes;
            for (const auto& s : all)
                sizes.push_back (s.bytes.size());
            return sizes;
        }

        std::function<void (int)> beforeSend; // with the number of sends so far
        std::unique_ptr<PacedOutputPort> port; // last: its thread calls record

    private:
        void record (const juce::MidiMessage& message, double time)
        {
            int index = 0;
            {
                const std::lock_guard<std::mutex> guard (lock);
                index = (int) sent.size();
            }
            if (beforeSend)
                beforeSend (index);
            const std::lock_guard<std::mutex> guard (lock);
            sent.push_back ({ bytesOf (message), time });
        }

        std::mutex lock;
        std::vector<Sent> sent;
    };

    TEST (WholeMessageLink, SendsEachFrameAsPacedPiecesLongerThanAShortMessage)
    {
        struct Case { const char* name; int frameSize; std::vector<size_t> pieces; };
        // A piece is at most 256 bytes, but a tail shorter than four bytes takes bytes from the
        // piece before it. So 257 gives 253 + 4, and 514 gives 256, then 258 split as 254 + 4.
        const Case cases[] = {
            { "the smallest request", 7, { 7 } },
            { "exactly one piece", 256, { 256 } },
            { "a tail of one byte is made four", 257, { 253, 4 } },
            { "a tail of three bytes is made four", 259, { 255, 4 } },
            { "a tail of four bytes stays", 260, { 256, 4 } },
            { "a tail of five bytes stays", 261, { 256, 5 } },
            { "two pieces and a short tail", 514, { 256, 254, 4 } },
            { "the demo's preset", 4896, { 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 32 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            WholeMessageFixture f;
            const auto frame = sysExOfSize (c.frameSize);
            const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
            f.port->sendMessageNow (frame);
            f.port->sendMessageNow (note);
            ASSERT_TRUE (waitUntilDone (*f.port));

            const auto sent = f.takeSent();
            ASSERT_FALSE (sent.empty());
            auto sizes = WholeMessageFixture::sizesOf (sent);
            // The note after the frame goes as a 3-byte short message, so only the pieces before
            // it come from the frame.
            EXPECT_EQ (sizes.back(), 3u); // the note goes whole, as a short message
            sizes.pop_back();
            EXPECT_EQ (sizes, c.pieces);

            // The frame arrives unchanged, and each write is on the schedule 81,000 bytes a second gives.
            std::vector<juce::uint8> wire;
            double bytesBefore = 0;
            for (const auto& s : sent)
            {
                EXPECT_NEAR (s.time, bytesBefore / rate, 1e-9);
                bytesBefore += (double) s.bytes.size();
                wire.insert (wire.end(), s.bytes.begin(), s.bytes.end());
            }
            auto expected = bytesOf (frame);
            const auto noteBytes = bytesOf (note);
            expected.insert (expected.end(), noteBytes.begin(), noteBytes.end());
            EXPECT_EQ (wire, expected);
            EXPECT_EQ (f.port->getProgress().sent, (juce::int64) expected.size());
        }
    }

    TEST (WholeMessageLink, AStopOrACloseEndsTheFrameBetweenPieces)
    {
        // Through this link a cut frame ends with four F7 bytes, where RecordingLink saw a single
        // one.
        const std::vector<juce::uint8> end (4, 0xf7);

        // Stopped while the second piece is being sent: that piece completes, the frame is closed, a request after it goes.
        {
            WholeMessageFixture f;
            // Stopping while the second piece is sent lets that piece finish; then the frame is
            // closed and the 7-byte request still goes out whole.
            f.beforeSend = [&] (int index)
            {
                if (index == 1)
                    f.port->stopSysEx (0, 1);
            };
            f.port->sendMessageNow (sysExOfSize (2000));
            f.port->sendMessageNow (sysExOfSize (7));
            ASSERT_TRUE (waitUntilDone (*f.port));

            const auto sent = f.takeSent();
            EXPECT_EQ (WholeMessageFixture::sizesOf (sent), (std::vector<size_t> { 256, 256, 4, 7 }));
            ASSERT_EQ (sent.size(), 4u);
            EXPECT_EQ (sent[2].bytes, end);
            EXPECT_EQ (sent[3].bytes, bytesOf (sysExOfSize (7)));
            // 2007 = 2000 + 7: the bytes of the stopped frame count toward sent even though only
            // 512 of them went out.
            EXPECT_EQ (f.port->getProgress().sent, 2007);
            EXPECT_EQ (f.port->getProgress().queued, 2007);
        }

        // Closed while a long frame goes out at the real pace (over five seconds): the frame ends at once.
        {
            WholeMessageFixture f (true);
            std::atomic<int> sends { 0 };
            f.beforeSend = [&] (int index) { sends = index + 1; };
            f.port->sendMessageNow (sysExOfSize (420 * 1024));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
            while (sends < 3 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            ASSERT_GE (sends.load(), 3);

            f.port.reset();

            const auto sent = f.takeSent();
            ASSERT_GE (sent.size(), 4u);
            EXPECT_LT (sent.size(), (size_t) (420 * 1024 / PacedOutputPort::maxPieceBytes));
            EXPECT_EQ (sent.back().bytes, end);
            // Every send before the closing F7 bytes is a full piece, so closing never leaves a
            // partial piece on the wire.
            for (size_t i = 0; i + 1 < sent.size(); ++i)
                EXPECT_EQ (sent[i].bytes.size(), (size_t) PacedOutputPort::maxPieceBytes);
        }
    }

    TEST (AlsaSequencerOutput, ReadsOnlyTheSequencersPortIdentifiers)
    {
        struct Case { const char* text; bool ok; int client, port; };
        // An identifier is two decimal numbers joined by "-". Client 256 fails where 128 passes,
        // and port 65535 passes. Signs, missing or extra parts, letters and a number too large to
        // parse are all refused.
        const Case cases[] = {
            { "24-0", true, 24, 0 }, { "0-2", true, 0, 2 }, { "128-65535", true, 128, 65535 },
            { "", false, 0, 0 }, { "24", false, 0, 0 }, { "24-", false, 0, 0 }, { "-1", false, 0, 0 },
            { "24--1", false, 0, 0 }, { "256-0", false, 0, 0 }, { "a-b", false, 0, 0 }, { "24-0-1", false, 0, 0 },
            { "99999999999-0", false, 0, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.text);
            int client = -1, port = -1;
            EXPECT_EQ (AlsaSequencerOutput::parseIdentifier (c.text, client, port), c.ok);
            // The outputs are compared only on success; nothing is expected of them on failure.
            if (c.ok)
            {
                EXPECT_EQ (client, c.client);
                EXPECT_EQ (port, c.port);
            }
        }
    }
}

namespace
{
    // Lets SysEx pieces through one at a time, when the test says.
    struct Gate
    {
        std::mutex lock;
        std::condition_variable changed;
        int allowed = 0, passed = 0;

        // Waits up to 20 s for another piece to be allowed and returns false on timeout. That
        // makes the write fail instead of hanging the port's thread.
        bool pass()
        {
            std::unique_lock<std::mutex> guard (lock);
            if (! changed.wait_for (guard, std::chrono::seconds (20), [this] { return passed < allowed; }))
                return false;
            ++passed;
            changed.notify_all();
            return true;
        }

        void allowOneMore()
        {
            const std::lock_guard<std::mutex> guard (lock);
            ++allowed;
            changed.notify_all();
        }

        void open()
        {
            const std::lock_guard<std::mutex> guard (lock);
            // 1 << 30 is a count no test reaches, so every later piece passes.
            allowed = 1 << 30;
            changed.notify_all();
        }
    };

    // Paced outputs in front of the fake system's: the pieces are put back together into the frame
    // the receiver would see.
    class PacedFakePorts : public FakeMidiPortSystem
    {
    public:
        Gate gate;

        // Each output from the fake system is wrapped in a paced port with a manual clock, so
        // Midi's sends go through the paced path but wait only at the gate.
        std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
        {
            auto inner = FakeMidiPortSystem::openOutput (identifier);
            // An identifier the fake system does not know gives no port, and the wrapper passes
            // that on.
            if (inner == nullptr)
                return nullptr;
            return std::make_unique<PacedOutputPort> (std::make_unique<Forwarding> (std::move (inner), gate), rate,
                                                      std::make_unique<ManualClock>());
        }

    private:
        class Forwarding : public PacedOutputPort::Link
        {
        public:
            Forwarding (std::unique_ptr<MidiOutputPort> out, Gate& g) : inner (std::move (out)), gate (g) {}

            bool writeMessage (const juce::MidiMessage& message) override
            {
                // Short messages skip the gate, so only SysEx pieces wait for the test.
                inner->sendMessageNow (message);
                return true;
            }

            bool writeSysExPiece (const juce::uint8* data, int size) override
            {
                if (! gate.pass())
                    return false;
                frame.insert (frame.end(), data, data + size);
                // A piece ending in F7 completes the frame, which is handed on whole and then
                // cleared for the next one.
                if (frame.back() == 0xf7)
                {
                    inner->sendMessageNow (SysExBytes::raw (frame));
                    frame.clear();
                }
                return true;
            }

        private:
            std::unique_ptr<MidiOutputPort> inner;
            Gate& gate;
            std::vector<juce::uint8> frame;
        };
    };

    // Lets one more piece out and waits until the output counts it.
    bool letOnePieceOut (PacedFakePorts& ports, Midi& midi)
    {
        // Progress counts bytes, so a change in sent shows that the paced port has counted the
        // piece the gate let through.
        const auto before = midi.getControlOutputProgress().sent;
        ports.gate.allowOneMore();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (midi.getControlOutputProgress().sent == before)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    TEST (PacedUpload, ProgressFollowsTheBytesSentAndCancelStopsTheRest)
    {
        RecordingHandler handler;
        PacedFakePorts ports;
        ports.addController();
        Midi midi (handler, ports);
        midi.setTextEncoding (Midi::TextEncoding::rawUtf8);
        ASSERT_TRUE (midi.openInputs());
        ASSERT_TRUE (midi.openOutputs());

        const auto text = juce::String::repeatedString ("x", 2000);
        const auto frameSize = (double) SysExBytes::frame ({ 0x01, 0x01 }, text).size();
        std::vector<double> shown;
        {
            // The upload lives in this scope, so it is destroyed after the cancel and before the
            // request that follows it.
            PresetUpload upload (midi, text);
            upload.start();
            // Read before the send thread has handed the frame over; expected shows this as -1.
            shown.push_back (upload.getProgress());

            // The send thread hands the frame to the output, which only queues it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
            while (upload.isSendUnfinished() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            ASSERT_FALSE (upload.isSendUnfinished());

            // Each poll reads progress before the next piece is let out, so the values shown are 0
            // and then 256, 512 and 768 bytes of the frame.
            for (int poll = 0; poll < 4; ++poll)
            {
                upload.poll();
                shown.push_back (upload.getProgress());
                ASSERT_TRUE (letOnePieceOut (ports, midi)) << "poll " << poll;
            }

            upload.cancel();
            EXPECT_EQ (upload.getOutcome(), PresetUpload::Outcome::cancelled);
        }

        // Progress is the fraction of the upload frame's bytes sent, measured on the same
        // SysExBytes frame of 2000 "x" characters with the raw UTF-8 encoding.
        const std::vector<double> expected { -1.0, 0.0, 256 / frameSize, 512 / frameSize, 768 / frameSize };
        ASSERT_EQ (shown.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (shown[i], expected[i], 1e-9) << "poll " << i;

        // A request after the Cancel goes whole, behind the cut frame.
        midi.requestDeviceInfo();
        // Opening the gate lets the closing F7 and the request's frame out, so the fake system
        // receives both.
        ports.gate.open();

        std::vector<FakeMidiPortSystem::Sent> sent;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (sent.size() < 2 && std::chrono::steady_clock::now() < deadline)
        {
            for (auto& s : ports.takeSent())
                sent.push_back (s);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        ASSERT_EQ (sent.size(), 2u);
        // The four pieces shown, perhaps the one already handed to the output when Cancel came, and the end.
        const auto cut = SysExBytes::of (sent[0].message);
        EXPECT_TRUE (cut.size() == 4u * 256 + 1 || cut.size() == 5u * 256 + 1) << cut.size();
        EXPECT_EQ (cut.back(), 0xf7);
        // The device info request reaches the fake system as a separate whole frame after the cut
        // one.
        EXPECT_EQ (SysExBytes::of (sent[1].message), SysExBytes::frame ({ 0x02, 0x7f }));
    }
}
