/*
 * Runs a writer thread that drains queue in order, pacing writes by the byte rate. After each
 * write nextWriteTime moves on by its length times secondsPerByte, and run waits on the clock
 * until that time comes. Callers only append Items under lock; each Item records its start offset
 * in the stream of queued bytes, which stopSysEx ranges and Progress counts refer to. SysEx goes
 * out in pieces sized by pieceLength, and a partly written frame that is stopped, closed or cut by
 * a failure is ended with a run of F7s. The destructor sets quitting, waits briefly for the thread
 * to report finished, then aborts the link and joins.
 */
#include "device/PacedOutputPort.h"

#include <chrono>
#include <vector>

namespace
{
    class SteadyClock : public PacedOutputPort::Clock
    {
    public:
        double now() override
        {
            // Seconds since this clock was made, on the monotonic steady clock.
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - origin).count();
        }

        void waitUntil (double time, std::condition_variable& wake, std::unique_lock<std::mutex>& lock) override
        {
            const auto until = origin + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (time));
            // Returns on the deadline, on a notify or spuriously; run rechecks its state after any
            // of them.
            wake.wait_until (lock, until);
        }

    private:
        const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    };

    bool isSysEx (const juce::MidiMessage& message)
    {
        return message.getRawDataSize() > 0 && message.getRawData()[0] == 0xf0;
    }
}

PacedOutputPort::PacedOutputPort (std::unique_ptr<Link> linkToUse, int bytesPerSecond, std::unique_ptr<Clock> clockToUse)
    : link (std::move (linkToUse)),
      clock (clockToUse != nullptr ? std::move (clockToUse) : std::make_unique<SteadyClock>()),
      secondsPerByte (1.0 / (double) juce::jmax (1, bytesPerSecond)),
      minPieceBytes (juce::jlimit (1, maxPieceBytes / 2, link->minimumPieceBytes())),
      thread ([this] { run(); })
{
}

PacedOutputPort::~PacedOutputPort()
{
    {
        std::unique_lock<std::mutex> guard (lock);
        quitting = true;
        wake.notify_all();

        // The writer closes a frame under way with its F7 first; only a link that
        // takes nothing more (the receiver stopped reading) is cut off before that.
        finishedWriting.wait_for (guard, std::chrono::milliseconds (maxCloseWaitMs), [this] { return finished; });
    }

    // The abort comes after the wait whether or not the thread finished, so a write blocked on the
    // output returns and join can complete.
    link->abort();
    thread.join();
}

void PacedOutputPort::sendMessageNow (const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto size = (juce::int64) message.getRawDataSize();

        // After a failure or during close, the message counts as queued and done at once, so
        // Progress still reaches its total.
        if (failed || quitting)
        {
            queuedBytes += size;
            doneBytes += size;
            return;
        }

        // start is this message's byte offset within everything queued so far.
        queue.push_back ({ message, queuedBytes });
        queuedBytes += size;
    }

    wake.notify_all();
}

MidiOutputPort::Progress PacedOutputPort::getProgress() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return { queuedBytes, doneBytes };
}

void PacedOutputPort::stopSysEx (juce::int64 from, juce::int64 to)
{
    {
        const std::lock_guard<std::mutex> guard (lock);

        // Only SysEx items starting in [from, to) are marked; run drops each when it reaches the
        // front, closing one already begun.
        for (auto& item : queue)
            if (item.start >= from && item.start < to && isSysEx (item.message))
                item.stopped = true;
    }

    wake.notify_all();
}

bool PacedOutputPort::hasFailed() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return failed;
}

void PacedOutputPort::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        if (queue.empty())
        {
            if (quitting)
            {
                finished = true;
                finishedWriting.notify_all();
                return;
            }

            wake.wait (guard);
            continue;
        }

        auto& item = queue.front();
        const auto size = item.message.getRawDataSize();

        if (failed || quitting || item.stopped)
        {
            // A frame already begun is closed, so the receiver drops it instead of waiting.
            if (! failed && item.written > 0 && item.written < size)
            {
                // As many F7s as minPieceBytes, since the link takes no shorter piece.
                const std::vector<juce::uint8> end ((size_t) minPieceBytes, 0xf7);
                guard.unlock();
                const bool ok = link->writeSysExPiece (end.data(), (int) end.size());
                guard.lock();
                failed = failed || ! ok;
            }

            // The unwritten rest counts as done, so done catches up with queued.
            doneBytes += size - item.written;
            queue.pop_front();
            continue;
        }

        const auto now = clock->now();

        // Not due yet: wait for nextWriteTime or a notify, then recheck from the top.
        if (now < nextWriteTime)
        {
            clock->waitUntil (nextWriteTime, wake, guard);
            continue; // a stop or the end may have come meanwhile
        }

        writeNext (item, guard);

        // After a failed write the branch above drops this item and all the others.
        if (! failed && item.written == size)
            queue.pop_front();
    }
}

void PacedOutputPort::writeNext (Item& item, std::unique_lock<std::mutex>& guard)
{
    // The item stays at the front while the lock is released: only this thread removes items.
    const auto size = item.message.getRawDataSize();
    const auto* data = item.message.getRawData();
    // Other messages are written whole, and their length still advances the pacing.
    const int length = isSysEx (item.message) ? pieceLength (size - item.written) : size;

    guard.unlock();
    const bool ok = isSysEx (item.message) ? link->writeSysExPiece (data + item.written, length)
                                           : link->writeMessage (item.message);
    guard.lock();

    // Pacing starts from the later of the planned time and now, so idle time is not saved up: at
    // 3125 bytes per second, a 256-byte piece makes the next write due about 82 ms later.
    nextWriteTime = juce::jmax (nextWriteTime, clock->now()) + length * secondsPerByte;

    // On failure written stays as it was; run's drop branch then counts the rest as done without
    // writing an F7.
    if (! ok)
    {
        failed = true;
        return;
    }

    item.written += length;
    doneBytes += length;
}

// With minPieceBytes 4 and 258 bytes remaining, 256 would leave 2, so this piece is 254 and the
// next 4; with 300 remaining the piece is 256 and 44 follow.
int PacedOutputPort::pieceLength (int remaining) const
{
    // A piece is shortened so that the one after it is not too short.
    const auto length = juce::jmin (maxPieceBytes, remaining);
    const auto after = remaining - length;
    return after > 0 && after < minPieceBytes ? remaining - minPieceBytes : length;
}
