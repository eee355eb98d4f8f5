/*
 * Keeps the control monitor's recent frames in a deque, oldest first, with running totals. add
 * appends a batch, evicts rows from the front to stay within the row and byte caps, and then
 * applies the batch's settlements to the rows still kept. indexOf and find locate rows by tag with
 * a binary search, which depends on tags rising in row order.
 */
#include "monitoring/ControlFrameRows.h"

#include <algorithm>

// maxRows is at least 1, so a zero or negative count still keeps the newest row.
ControlFrameRows::ControlFrameRows (int maximumRows, size_t maximumBytes)
    : maxRows (juce::jmax (1, maximumRows)), maxBytes (maximumBytes)
{
}

ControlFrameRows::Change ControlFrameRows::add (ControlFrameRecorder::Taken&& taken)
{
    Change change;
    totalReceived += taken.frames.size();
    totalDropped += taken.dropped;

    for (auto& frame : taken.frames)
    {
        storedBytes += frame.bytes.size();
        Row row;
        row.frame = std::move (frame);
        rows.push_back (std::move (row));
        ++change.appended;
    }

    // The newest row stays whatever its size: the link caps what one keeps.
    while ((int) rows.size() > maxRows || (storedBytes > maxBytes && rows.size() > 1))
    {
        storedBytes -= rows.front().frame.bytes.size();
        rows.pop_front();
        ++totalDropped;

        // When eviction reaches rows from this batch, those rows were never shown, so appended
        // shrinks instead of removedFromFront growing. Example: with maxRows 2000 and 2005 new
        // rows added to an empty list, five pops leave appended at 2000 and removedFromFront at 0.
        if (change.appended > (int) rows.size())
            --change.appended;
        else
            ++change.removedFromFront;
    }

    // Settlements are applied after eviction, so one whose request was already dropped finds no
    // row and is ignored.
    for (const auto& settlement : taken.settlements)
        apply (settlement, change);

    return change;
}

void ControlFrameRows::apply (const AnswerQueue::Settlement& settlement, Change& change)
{
    const auto index = indexOf (settlement.request);
    if (index < 0)
        return;

    auto& row = rows[(size_t) index];
    // timedOutFirst is set here and never reset for a kept row, so a later ack for a timed-out
    // request keeps the mark.
    if (settlement.outcome == AnswerQueue::Outcome::timedOut)
        row.timedOutFirst = true;

    row.outcome = settlement.outcome;
    row.answer = settlement.answer;
    row.roundTripMs = settlement.roundTripMs;
    change.pairingChanged = true;
}

void ControlFrameRows::clear()
{
    // The received and dropped totals are left as they are, so the count line keeps counting
    // across a clear.
    rows.clear();
    storedBytes = 0;
}

int ControlFrameRows::indexOf (AnswerQueue::Tag tag) const
{
    // Tags grow in the order the frames were recorded, which is the rows' order.
    const auto found = std::lower_bound (rows.begin(), rows.end(), tag,
                                         [] (const Row& row, AnswerQueue::Tag t) { return row.frame.tag < t; });
    return found != rows.end() && found->frame.tag == tag ? (int) std::distance (rows.begin(), found) : -1;
}

const ControlFrameRows::Row* ControlFrameRows::find (AnswerQueue::Tag tag) const
{
    const auto index = indexOf (tag);
    return index < 0 ? nullptr : &rows[(size_t) index];
}
