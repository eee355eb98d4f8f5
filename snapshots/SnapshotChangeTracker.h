#pragma once

#include <juce_core/juce_core.h>

#include <deque>

// Which of the snapshot requests sent to the controller still wait for its
// "Ack" or "Nack". The controller answers in order, so every answer belongs to
// the oldest waiting request. A refused or unanswered change means the grid may
// show what the controller does not hold. Plain logic; message thread only.
class SnapshotChangeTracker
{
public:
    static constexpr juce::uint32 answerTimeoutMs = 2000;

    enum class Kind
    {
        change,         // update, removal or move: the grid already shows it
        bankSelection   // answered like a change, but changes no snapshot
    };

    void sent (Kind kind, juce::uint32 nowMs);

    // Each returns true when a change failed and the list must be read again.
    bool acknowledged();
    bool refused();
    // The oldest request has waited longer than answerTimeoutMs: the controller
    // is not answering, so everything still waiting counts as lost.
    bool checkTimeouts (juce::uint32 nowMs);

    bool isWaiting() const noexcept { return ! waiting.empty(); }
    bool isWaitingForChange() const;
    int countWaiting() const noexcept { return static_cast<int> (waiting.size()); }
    void reset() { waiting.clear(); }

private:
    struct Entry
    {
        Kind kind;
        juce::uint32 sentAtMs;
    };

    std::deque<Entry> waiting;
};
