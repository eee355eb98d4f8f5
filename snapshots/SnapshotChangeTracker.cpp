#include "snapshots/SnapshotChangeTracker.h"

#include <algorithm>

void SnapshotChangeTracker::sent (Kind kind, juce::uint32 nowMs)
{
    waiting.push_back ({ kind, nowMs });
}

bool SnapshotChangeTracker::isWaitingForChange() const
{
    return std::any_of (waiting.begin(), waiting.end(), [] (const Entry& e) { return e.kind == Kind::change; });
}

bool SnapshotChangeTracker::acknowledged()
{
    // An answer nobody waits for (a preset upload's, or one after a time-out) is not ours.
    if (! waiting.empty())
        waiting.pop_front();
    return false;
}

bool SnapshotChangeTracker::refused()
{
    if (waiting.empty())
        return false;

    const auto kind = waiting.front().kind;
    waiting.pop_front();
    return kind == Kind::change;
}

bool SnapshotChangeTracker::checkTimeouts (juce::uint32 nowMs)
{
    // Unsigned difference: correct across the millisecond counter's wrap.
    if (waiting.empty() || nowMs - waiting.front().sentAtMs < answerTimeoutMs)
        return false;

    const auto anyChange = std::any_of (waiting.begin(), waiting.end(), [] (const Entry& e) { return e.kind == Kind::change; });
    waiting.clear();
    return anyChange;
}
