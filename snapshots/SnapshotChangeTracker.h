#pragma once

#include <juce_core/juce_core.h>

#include <deque>

// Which of the snapshot requests sent to the controller still wait for its
// "Ack" or "Nack", in the order they were sent (the link's AnswerQueue hands
// each of them its own answer). A refused or unanswered change means the grid may
// show what the controller does not hold. Plain logic; message thread only.
class SnapshotChangeTracker
{
public:
    // Each request's time limit in the AnswerQueue.
    static constexpr juce::uint32 answerTimeoutMs = 2000;

    enum class Kind
    {
        change,         // update, removal or move: the grid already shows it
        bankSelection   // answered like a change, but changes no snapshot
    };

    void sent (Kind kind);

    // Each returns true when a change failed and the list must be read again.
    bool acknowledged();
    bool refused();
    // The oldest request has waited longer than answerTimeoutMs: the controller
    // is not answering, so everything still waiting counts as lost.
    bool timedOut();

    bool isWaiting() const noexcept { return ! waiting.empty(); }
    bool isWaitingForChange() const;
    int countWaiting() const noexcept { return static_cast<int> (waiting.size()); }
    void reset() { waiting.clear(); }

private:
    std::deque<Kind> waiting;
};
