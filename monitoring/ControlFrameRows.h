#pragma once

#include "device/ControlFrameRecorder.h"

#include <deque>
#include <optional>

// The control monitor's rows: the newest frames of the control port, each
// with what the link's AnswerQueue made of it when it is a request the queue
// follows. Bounded in rows and in stored bytes; the oldest make room and are
// counted as dropped, as are the frames the link dropped before handing them
// over. Message thread only.
class ControlFrameRows
{
public:
    static constexpr int defaultMaxRows = 2000;
    static constexpr size_t defaultMaxBytes = 16 * 1024 * 1024;

    struct Row
    {
        ControlFrameRecorder::Frame frame;
        std::optional<AnswerQueue::Outcome> outcome; // none: not a request the queue follows
        bool timedOutFirst = false;                  // its waiter gave up before this outcome
        AnswerQueue::Tag answer = 0;
        juce::uint32 roundTripMs = 0;

        bool isCut() const noexcept { return frame.bytes.size() < frame.size; }
    };

    struct Change
    {
        int removedFromFront = 0;
        int appended = 0;
        bool pairingChanged = false;
    };

    explicit ControlFrameRows (int maxRows = defaultMaxRows, size_t maxBytes = defaultMaxBytes);

    // A batch from the link: its frames become rows, then its pairings apply.
    Change add (ControlFrameRecorder::Taken&& taken);
    void clear();

    // Oldest first.
    const std::deque<Row>& getRows() const noexcept { return rows; }
    int size() const noexcept { return (int) rows.size(); }

    // The row of a frame, or nullptr when it is not (or no longer) kept.
    const Row* find (AnswerQueue::Tag tag) const;
    int indexOf (AnswerQueue::Tag tag) const;

    // Since the rows were made, whatever was cleared meanwhile: the frames
    // handed over, and those dropped on the way or to make room.
    juce::uint64 getTotalReceived() const noexcept { return totalReceived; }
    juce::uint64 getTotalDropped() const noexcept  { return totalDropped; }
    size_t getStoredBytes() const noexcept         { return storedBytes; }

private:
    void apply (const AnswerQueue::Settlement& settlement, Change& change);

    const int maxRows;
    const size_t maxBytes;
    std::deque<Row> rows;
    size_t storedBytes = 0;
    juce::uint64 totalReceived = 0, totalDropped = 0;
};
