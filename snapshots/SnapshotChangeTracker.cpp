/*
 * Keeps the kinds of unanswered requests in send order; each answer removes the oldest, and only a
 * refused change, or a timeout while a change waits, asks for a reread.
 */
#include "snapshots/SnapshotChangeTracker.h"

#include <algorithm>

void SnapshotChangeTracker::sent (Kind kind)
{
    waiting.push_back (kind);
}

bool SnapshotChangeTracker::isWaitingForChange() const
{
    return std::any_of (waiting.begin(), waiting.end(), [] (Kind k) { return k == Kind::change; });
}

bool SnapshotChangeTracker::acknowledged()
{
    if (! waiting.empty())
        waiting.pop_front();
    // An acknowledged request of either kind needs no reread.
    return false;
}

bool SnapshotChangeTracker::refused()
{
    if (waiting.empty())
        return false;

    const auto kind = waiting.front();
    waiting.pop_front();
    return kind == Kind::change;
}

bool SnapshotChangeTracker::timedOut()
{
    const auto anyChange = isWaitingForChange();
    waiting.clear();
    return anyChange;
}
