#pragma once

#include "device/MidiOutputPort.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// An output that never hands the system more than it can pass on: a thread of
// its own sends the queued messages in order, no faster than `bytesPerSecond`,
// and a SysEx message in pieces of at most maxPieceBytes (and at least the
// link's minimumPieceBytes). A system output that
// takes a whole SysEx message as one event and has a small buffer behind it
// (the Linux sequencer's MIDI driver keeps 4 KB and drops the rest) then
// carries messages of any length.
//
// Destroying the port drops what is still queued; a SysEx message under way
// is closed first, so the receiver sees a cut frame rather than a half one.
// The close waits at most maxCloseWaitMs for that F7 before it aborts the link.
class PacedOutputPort : public MidiOutputPort
{
public:
    static constexpr int maxPieceBytes = 256;
    static constexpr int maxCloseWaitMs = 100;

    // What writes to the system. Called on the port's thread only.
    class Link
    {
    public:
        virtual ~Link() = default;
        // A complete message other than SysEx.
        virtual bool writeMessage (const juce::MidiMessage& message) = 0;
        // Consecutive bytes of one SysEx frame (the first piece starts with F0,
        // the last ends with F7). False when the output has gone.
        virtual bool writeSysExPiece (const juce::uint8* data, int size) = 0;
        // Any thread, when the port closes: a write that waits for the output ends early.
        virtual void abort() {}
        // The fewest bytes a piece may have; set once, before the port writes.
        // A frame's last piece is kept this long, and the F7 closing a cut frame
        // goes as this many F7s (one ends the frame, a receiver ignores the others).
        virtual int minimumPieceBytes() const { return 1; }
    };

    // Time for the pacing; a test substitutes its own.
    class Clock
    {
    public:
        virtual ~Clock() = default;
        virtual double now() = 0; // seconds
        // Returns at `time`, or earlier when `wake` is notified; `lock` is released meanwhile.
        virtual void waitUntil (double time, std::condition_variable& wake, std::unique_lock<std::mutex>& lock) = 0;
    };

    // Message thread. A null clock means the steady system clock.
    PacedOutputPort (std::unique_ptr<Link> link, int bytesPerSecond, std::unique_ptr<Clock> clock = nullptr);
    ~PacedOutputPort() override;

    // Any thread: queues the message and returns.
    void sendMessageNow (const juce::MidiMessage& message) override;

    // Any thread. `sent` counts the bytes the port is done with: written, or
    // dropped by a stop or because the output has gone.
    Progress getProgress() const override;
    void stopSysEx (juce::int64 from, juce::int64 to) override;

    // Any thread: true once a write has failed; everything after it is dropped.
    bool hasFailed() const;

private:
    struct Item
    {
        juce::MidiMessage message;
        juce::int64 start = 0;
        int written = 0;
        bool stopped = false;
    };

    void run();
    void writeNext (Item& item, std::unique_lock<std::mutex>& lock);
    int pieceLength (int remaining) const;

    std::unique_ptr<Link> link;
    std::unique_ptr<Clock> clock;
    const double secondsPerByte;
    const int minPieceBytes;

    mutable std::mutex lock;
    std::condition_variable wake;
    std::condition_variable finishedWriting;
    std::deque<Item> queue;
    juce::int64 queuedBytes = 0;
    juce::int64 doneBytes = 0;
    double nextWriteTime = 0.0;
    bool failed = false;
    bool quitting = false;
    bool finished = false; // the thread has written its last byte

    std::thread thread; // last: starts once everything above exists

    JUCE_DECLARE_NON_COPYABLE (PacedOutputPort)
};
