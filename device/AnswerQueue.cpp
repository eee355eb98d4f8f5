#include "device/AnswerQueue.h"

bool AnswerQueue::hasPassed (juce::uint32 now, juce::uint32 since, juce::uint32 duration) noexcept
{
    // Differences of the wrapping millisecond counter.
    return static_cast<juce::uint32> (now - since) >= duration;
}

AnswerQueue::Ticket AnswerQueue::expect (juce::uint32 timeLimitMs, Handler handler)
{
    const auto now = clock();
    dropExpiredPlaces (now);
    const auto ticket = nextTicket++;
    entries.push_back ({ ticket, std::move (handler), now, timeLimitMs });
    return ticket;
}

void AnswerQueue::forget (Ticket ticket)
{
    for (auto& entry : entries)
    {
        if (entry.ticket == ticket && entry.handler != nullptr)
        {
            entry.handler = nullptr;
            entry.keptSinceMs = clock();
            return;
        }
    }
}

bool AnswerQueue::answered (bool acknowledged)
{
    dropExpiredPlaces (clock());

    if (entries.empty())
        return false;

    auto handler = std::move (entries.front().handler);
    entries.pop_front();

    if (handler == nullptr)
        return false;

    handler (acknowledged ? Answer::ack : Answer::nack);
    return true;
}

void AnswerQueue::checkTimeouts()
{
    const auto now = clock();
    dropExpiredPlaces (now);

    // Handlers may add requests: collect first, call afterwards.
    std::vector<Handler> due;

    for (auto& entry : entries)
    {
        if (entry.handler != nullptr && entry.limitMs > 0 && hasPassed (now, entry.sentAtMs, entry.limitMs))
        {
            due.push_back (std::move (entry.handler));
            entry.handler = nullptr;
            entry.keptSinceMs = now;
        }
    }

    for (auto& handler : due)
        handler (Answer::timedOut);
}

void AnswerQueue::connectionLost()
{
    auto waiting = std::move (entries);
    entries.clear();

    for (auto& entry : waiting)
        if (entry.handler != nullptr)
            entry.handler (Answer::lost);
}

int AnswerQueue::countWaiting() const
{
    int count = 0;
    for (const auto& entry : entries)
        if (entry.handler != nullptr)
            ++count;
    return count;
}

void AnswerQueue::dropExpiredPlaces (juce::uint32 now)
{
    // Only from the front: a place behind a waiter keeps the order of the answers.
    while (! entries.empty() && entries.front().handler == nullptr
           && hasPassed (now, entries.front().keptSinceMs, lateAnswerMs))
        entries.pop_front();
}
