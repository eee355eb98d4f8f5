#include "device/AnswerQueue.h"

#include <algorithm>
#include <utility>

bool AnswerQueue::hasPassed (juce::uint32 now, juce::uint32 since, juce::uint32 duration) noexcept
{
    // Differences of the wrapping millisecond counter.
    return static_cast<juce::uint32> (now - since) >= duration;
}

void AnswerQueue::tell (const Item& item, Outcome outcome, juce::uint32 atMs, Tag answer) const
{
    if (item.tag != 0 && onSettlement != nullptr)
        onSettlement ({ item.tag, outcome, answer, static_cast<juce::uint32> (atMs - item.sentAtMs) });
}

bool AnswerQueue::isOpen (Data kind) const
{
    return std::any_of (items.begin(), items.end(), [kind] (const Item& item) { return ! item.isPlace && item.kind == kind; });
}

int AnswerQueue::countPlaces() const
{
    return (int) std::count_if (items.begin(), items.end(), [] (const Item& item) { return item.isPlace; });
}

void AnswerQueue::beforePairedRequest()
{
    // With nothing open, no earlier answer can be taken for this one's.
    if (items.empty() || sendMarker == nullptr)
        return;

    // A kind that nothing open shares, so its answer cannot be an older one's;
    // when both are open, at least not the kind of the request just before.
    auto kind = Data::deviceInfo;
    if (isOpen (Data::deviceInfo))
        kind = (! isOpen (Data::memory) || lastRequested == Data::deviceInfo) ? Data::memory : Data::deviceInfo;

    sendMarker (kind);
}

AnswerQueue::Ticket AnswerQueue::expect (juce::uint32 timeLimitMs, Handler handler)
{
    Item item;
    item.ticket = nextTicket++;
    item.handler = std::move (handler);
    item.sentAtMs = clock();
    item.limitMs = timeLimitMs;
    item.tag = std::exchange (nextPlaceTag, 0);
    items.push_back (std::move (item));
    tell (items.back(), Outcome::waiting, items.back().sentAtMs);
    return items.back().ticket;
}

void AnswerQueue::forget (Ticket ticket)
{
    for (auto& item : items)
        if (item.isPlace && item.ticket == ticket)
            item.handler = nullptr;
}

void AnswerQueue::dataRequested (Data kind, Tag frame)
{
    Item item;
    item.isPlace = false;
    item.kind = kind;
    item.sentAtMs = clock();
    item.tag = frame;
    items.push_back (std::move (item));
    lastRequested = kind;
    tell (items.back(), Outcome::waiting, items.back().sentAtMs);
}

bool AnswerQueue::answered (bool acknowledged, Tag frame)
{
    // Nothing asked is open: a stray or very late answer.
    if (items.empty())
        return false;

    const auto now = clock();
    const bool first = arrivedCount == 0;
    if (! first && arrived.front().acknowledged != acknowledged)
        arrivedAgree = false;

    // Beyond one more than the places there are, only the count matters.
    if (arrived.size() <= (size_t) countPlaces())
        arrived.push_back ({ acknowledged, now, frame });
    ++arrivedCount;

    // Everything before the front place is settled: the first answer since is its own.
    auto& front = items.front();
    if (! first || ! front.isPlace || front.settled)
        return false;

    front.settled = true;
    auto handler = std::move (front.handler);
    front.handler = nullptr;
    tell (front, acknowledged ? Outcome::ack : Outcome::nack, now, frame);

    if (handler == nullptr)
        return false;

    handler (acknowledged ? Answer::ack : Answer::nack);
    return true;
}

void AnswerQueue::dataAnswered (Data kind, Tag frame)
{
    const auto match = std::find_if (items.begin(), items.end(),
                                     [kind] (const Item& item) { return ! item.isPlace && item.kind == kind; });

    // Not asked for (or asked and answered twice): it marks nothing.
    if (match == items.end())
        return;

    // Older data requests of other kinds lie before it: their answers were lost,
    // or this one came twice. Lost ones would have let through the answers of
    // every request waiting before it; when fewer came, it is taken for a double.
    const auto oldestData = std::find_if (items.begin(), items.end(), [] (const Item& item) { return ! item.isPlace; });
    if (match != oldestData)
    {
        const auto waiting = std::count_if (items.begin(), match, [] (const Item& item)
                                            { return item.isPlace && ! item.settled && item.handler != nullptr; });
        if (arrivedCount < (size_t) waiting)
            return;
    }

    // Everything asked before it has been answered by now, or never will be.
    std::vector<Item> done (std::make_move_iterator (items.begin()), std::make_move_iterator (match + 1));
    items.erase (items.begin(), match + 1);

    int places = 0;
    for (const auto& item : done)
        places += item.isPlace ? 1 : 0;

    const bool inOrder = arrivedCount == (size_t) places && arrived.size() == (size_t) places;
    const bool allSame = arrivedCount > (size_t) places && arrivedAgree;

    // Handlers may send requests: settle the queue first, call them afterwards.
    std::vector<std::pair<Handler, Answer>> calls;
    size_t index = 0;
    const auto now = clock();

    for (auto& item : done)
    {
        if (! item.isPlace)
        {
            tell (item, &item == &done.back() ? Outcome::document : Outcome::missed, now, &item == &done.back() ? frame : 0);
            continue;
        }

        const auto own = index++;
        if (item.settled)
            continue;

        auto answer = Answer::unclear;
        if (inOrder)
            answer = arrived[own].acknowledged ? Answer::ack : Answer::nack;
        else if (allSame)
            answer = arrived.front().acknowledged ? Answer::ack : Answer::nack;

        const auto outcome = answer == Answer::ack ? Outcome::ack : answer == Answer::nack ? Outcome::nack : Outcome::unclear;
        if (inOrder)
            tell (item, outcome, arrived[own].atMs, arrived[own].frame);
        else
            tell (item, outcome, now);

        if (item.handler != nullptr)
            calls.emplace_back (std::move (item.handler), answer);
    }

    arrived.clear();
    arrivedCount = 0;
    arrivedAgree = true;

    for (auto& [handler, answer] : calls)
        handler (answer);
}

void AnswerQueue::checkTimeouts()
{
    const auto now = clock();

    // Handlers may add requests: collect first, call afterwards.
    std::vector<Handler> due;

    for (auto& item : items)
    {
        if (item.isPlace && item.handler != nullptr && item.limitMs > 0 && hasPassed (now, item.sentAtMs, item.limitMs))
        {
            due.push_back (std::move (item.handler));
            item.handler = nullptr;
            item.timedOut = true;
            tell (item, Outcome::timedOut, now);
        }
    }

    for (auto& handler : due)
        handler (Answer::timedOut);
}

void AnswerQueue::connectionLost()
{
    auto waiting = std::move (items);
    items.clear();
    arrived.clear();
    arrivedCount = 0;
    arrivedAgree = true;
    const auto now = clock();

    // A place that timed out keeps that: the link closing tells nothing new of it.
    for (const auto& item : waiting)
        if (! item.settled && ! item.timedOut)
            tell (item, Outcome::lost, now);

    for (auto& item : waiting)
        if (item.handler != nullptr)
            item.handler (Answer::lost);
}

int AnswerQueue::countWaiting() const
{
    return (int) std::count_if (items.begin(), items.end(), [] (const Item& item) { return item.handler != nullptr; });
}
