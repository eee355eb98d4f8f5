#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>

// The requests sent to the controller that wait for its Ack or Nack, oldest
// first. The controller answers in the order it was asked and its answers carry
// no request id, so each answer belongs to the oldest request still in the
// queue. Requests that expect no answer never enter it.
//
// A waiter that gives up (Cancel, its owner gone) or whose time limit passes
// leaves its place behind: the answer that may still come for it is taken by
// that place and goes to no one, never to the next waiter. Such a place is kept
// for lateAnswerMs, after which its answer counts as lost.
//
// Plain logic; everything is called on the message thread. Handlers may send
// requests and expect their answers, but not destroy the queue.
class AnswerQueue
{
public:
    enum class Answer
    {
        ack,
        nack,
        timedOut,   // the request's own time limit passed first
        lost        // the link closed: nothing sent before can be answered
    };

    using Handler = std::function<void (Answer)>;
    using Ticket = juce::uint64;

    static constexpr juce::uint32 lateAnswerMs = 5000;

    // Milliseconds; tests replace it.
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    // A request that was just sent. timeLimitMs 0: it waits until its answer
    // comes, it is forgotten or the link closes. The handler is called once.
    Ticket expect (juce::uint32 timeLimitMs, Handler handler);

    // The waiter no longer wants its answer; its place stays (see above).
    // Nothing for a ticket already answered.
    void forget (Ticket ticket);

    // An Ack or Nack arrived: the oldest place takes it. False when no request
    // was waiting for it (a stray or very late answer).
    bool answered (bool acknowledged);

    // Ends the waits whose time limit has passed (their handlers get timedOut)
    // and drops the places kept for late answers once they have waited long
    // enough. Waiters call it from their polls.
    void checkTimeouts();

    // Every waiter gets `lost`, and the queue starts afresh.
    void connectionLost();

    // Requests whose answer someone still waits for.
    int countWaiting() const;
    // Places in the queue, those kept for late answers included.
    int size() const noexcept { return (int) entries.size(); }

private:
    struct Entry
    {
        Ticket ticket;
        Handler handler;         // empty once nobody waits any more
        juce::uint32 sentAtMs;
        juce::uint32 limitMs;    // 0: none
        juce::uint32 keptSinceMs = 0;
    };

    static bool hasPassed (juce::uint32 now, juce::uint32 since, juce::uint32 duration) noexcept;
    void dropExpiredPlaces (juce::uint32 now);

    std::deque<Entry> entries;
    Ticket nextTicket = 1;
};
