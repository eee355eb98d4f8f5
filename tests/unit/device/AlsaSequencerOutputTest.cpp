/*
 * Checks on Linux how the ALSA sequencer output handles a full event pool, using a scripted
 * sequencer in place of the real one. The output waits for room and retries while a send reports
 * -EAGAIN, stops on -ENODEV, and gives up when abort() is called. A paced port built on it must
 * close even while its receiver has stopped reading. State sits behind a shared pointer and a
 * mutex because the output owns the sequencer and writes may run on another thread.
 */
#include "device/AlsaSequencerOutput.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace
{
    // Stands in for the sequencer: answers each event with the next scripted
    // result (the last one over and over) and records what went.
    class ScriptedSequencer : public AlsaSequencerOutput::Sequencer
    {
    public:
        struct State
        {
            std::mutex lock;
            std::vector<int> results;
            int attempts = 0, waits = 0;
            std::vector<std::vector<juce::uint8>> delivered;
        };
        const std::shared_ptr<State> state = std::make_shared<State>();

        explicit ScriptedSequencer (std::vector<int> results) { state->results = std::move (results); }

        int outputDirect (snd_seq_event_t& event) override
        {
            const std::lock_guard<std::mutex> guard (state->lock);
            // Past the end of the script the last result repeats: with { -EAGAIN }, every attempt
            // is refused until the write is aborted.
            const auto index = (size_t) juce::jmin (state->attempts++, (int) state->results.size() - 1);
            const auto result = state->results[index];
            // Only accepted SysEx events are recorded, so a refused attempt leaves no trace in
            // delivered.
            if (result >= 0 && event.type == SND_SEQ_EVENT_SYSEX)
            {
                const auto* bytes = static_cast<const juce::uint8*> (event.data.ext.ptr);
                state->delivered.emplace_back (bytes, bytes + event.data.ext.len);
            }
            return result;
        }

        void waitForRoom (int milliseconds) override
        {
            EXPECT_LE (milliseconds, 100); // the abort flag is looked at this often at least
            {
                const std::lock_guard<std::mutex> guard (state->lock);
                ++state->waits;
            }
            // A short sleep keeps the refused retries from spinning between waits.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    };

    TEST (AlsaSequencerOutput, AFullPoolWaitsForRoomUntilAborted)
    {
        const std::vector<juce::uint8> piece { 0xf0, 0x00, 0x22, 0x51, 0x01, 0x01 };

        // An attempts value of -1 leaves the count unchecked, since it depends on how many waits
        // pass before abort().
        struct Case { const char* name; std::vector<int> results; bool abortWhileWaiting; bool written; int attempts; };
        const Case cases[] = {
            { "room at once", { 0 }, false, true, 1 },
            { "room after three full pools", { -EAGAIN, -EAGAIN, -EAGAIN, 0 }, false, true, 4 },
            { "the receiver has gone", { -ENODEV }, false, false, 1 },
            { "the receiver stopped reading, the port closes", { -EAGAIN }, true, false, -1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto sequencer = std::make_unique<ScriptedSequencer> (c.results);
            const auto state = sequencer->state;
            auto output = AlsaSequencerOutput::withSequencer (std::move (sequencer));
            ASSERT_NE (output, nullptr);

            // The write runs on its own thread so the test can call abort() while the write is
            // stuck waiting for room.
            auto write = std::async (std::launch::async, [&] { return output->writeSysExPiece (piece.data(), (int) piece.size()); });

            if (c.abortWhileWaiting)
            {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
                for (;;)
                {
                    {
                        const std::lock_guard<std::mutex> guard (state->lock);
                        // Three waits show the write is looping on a full pool, not finished,
                        // before it is aborted.
                        if (state->waits >= 3)
                            break;
                    }
                    ASSERT_LT (std::chrono::steady_clock::now(), deadline);
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
                output->abort();
            }

            ASSERT_EQ (write.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "the write never ended";
            EXPECT_EQ (write.get(), c.written);

            const std::lock_guard<std::mutex> guard (state->lock);
            if (c.attempts >= 0)
            {
                EXPECT_EQ (state->attempts, c.attempts);
            }
            // A successful write delivers the piece exactly once; a failed one delivers nothing.
            EXPECT_EQ (state->delivered, c.written ? std::vector<std::vector<juce::uint8>> { piece } : std::vector<std::vector<juce::uint8>>());
        }
    }

    // Closing a paced output whose receiver stopped reading returns: the frame's end cannot go, so the wait for it is cut short.
    TEST (AlsaSequencerOutput, ClosingAPacedOutputToAReceiverThatStoppedReadingReturns)
    {
        // The first piece is accepted, and every later one meets a full pool.
        auto sequencer = std::make_unique<ScriptedSequencer> (std::vector<int> { 0, -EAGAIN });
        const auto state = sequencer->state;
        auto port = std::make_unique<PacedOutputPort> (AlsaSequencerOutput::withSequencer (std::move (sequencer)), 81000);

        std::vector<juce::uint8> frame (1000, 0x11);
        frame.front() = 0xf0;
        frame.back() = 0xf7;
        // 1000 bytes is longer than one piece, so the port must send more than one, and the second
        // cannot go.
        port->sendMessageNow (juce::MidiMessage (frame.data(), (int) frame.size()));

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        for (;;)
        {
            {
                const std::lock_guard<std::mutex> guard (state->lock);
                if (state->waits >= 1)
                    break;
            }
            ASSERT_LT (std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        // Closing on another thread turns a hang into a timed-out wait instead of a stuck test.
        auto closing = std::async (std::launch::async, [&] { port.reset(); });
        ASSERT_EQ (closing.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "closing the port hung";

        const std::lock_guard<std::mutex> guard (state->lock);
        ASSERT_EQ (state->delivered.size(), 1u);
        // Only the frame's first maxPieceBytes bytes reached the sequencer.
        EXPECT_EQ (state->delivered[0], std::vector<juce::uint8> (frame.begin(), frame.begin() + PacedOutputPort::maxPieceBytes));
    }
}

#endif
