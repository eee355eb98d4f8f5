/*
 * Plans a restore as write and clear steps, merges chosen backup places into the controller's
 * records, and runs the steps one at a time. The owner builds it with the steps and a send
 * callback, calls start, and then reports each answer or the current time. Every report acts only
 * while the run is running. done advances only on an Ack, so a failure names the step in flight.
 */
#include "snapshots/SnapshotRestore.h"
#include "snapshots/SnapshotList.h"

#include <algorithm>
#include <map>
#include <set>

std::vector<SnapshotRestore::Step> SnapshotRestore::plan (const juce::Array<SnapshotRecord>& backup,
                                                          const juce::Array<SnapshotRecord>& onController,
                                                          bool onlyChanges)
{
    // One number per place (bank times slotsPerBank, plus slot), so sorting by it orders the steps
    // by bank and then by slot.
    const auto place = [] (const SnapshotRecord& r) { return r.bankNumber * SnapshotList::slotsPerBank + r.slot; };

    // A place may be named more than once (confirmed and still waiting): it
    // is left alone only when every record of it is the one to write.
    std::multimap<int, const SnapshotRecord*> held;
    for (const auto& record : onController)
        held.emplace (place (record), &record);

    const auto alreadyHeld = [&] (const SnapshotRecord& record)
    {
        const auto range = held.equal_range (place (record));
        // An empty range means the controller holds nothing at that place, so the record is always
        // written.
        return range.first != range.second
            && std::all_of (range.first, range.second, [&] (const auto& entry)
                            {
                                return entry.second->name == record.name && entry.second->color.equalsIgnoreCase (record.color);
                            });
    };

    std::vector<Step> steps;
    std::set<int> kept;

    for (const auto& record : backup)
    {
        // This is recorded even when the write is skipped, so a place left as it is on the
        // controller is not cleared below.
        kept.insert (place (record));
        if (! (onlyChanges && alreadyHeld (record)))
            steps.push_back ({ Step::Kind::write, record });
    }

    // The sort is stable, so two backup records at one place keep their order, and the later one
    // is written last and stays.
    std::stable_sort (steps.begin(), steps.end(), [&] (const Step& a, const Step& b) { return place (a.record) < place (b.record); });
    const auto writes = steps.size();

    std::set<int> cleared;
    for (const auto& record : onController)
    {
        if (! SnapshotList::isValidPosition (record.bankNumber, record.slot))
            continue;
        // cleared drops a second record of the same controller place, so each place is cleared
        // only once.
        if (kept.count (place (record)) == 0 && cleared.insert (place (record)).second)
            steps.push_back ({ Step::Kind::clear, { record.slot, record.bankNumber, {}, {} } });
    }

    // Only the clears, from index writes onwards, are sorted, so every write still comes before
    // every clear.
    std::stable_sort (steps.begin() + static_cast<std::ptrdiff_t> (writes), steps.end(),
                      [&] (const Step& a, const Step& b) { return place (a.record) < place (b.record); });
    return steps;
}

juce::Array<SnapshotRecord> SnapshotRestore::merge (const juce::Array<SnapshotRecord>& backup,
                                                    const juce::Array<SnapshotRecord>& onController, const Places& chosen)
{
    const auto isChosen = [&] (const SnapshotRecord& r) { return chosen.count ({ r.bankNumber, r.slot }) > 0; };

    juce::Array<SnapshotRecord> merged;
    // The controller's records at unchosen places come first, then the backup's records at chosen
    // places. A chosen place that the backup lacks ends up empty.
    for (const auto& record : onController)
        if (! isChosen (record))
            merged.add (record);
    for (const auto& record : backup)
        if (isChosen (record))
            merged.add (record);
    return merged;
}

int SnapshotRestore::countOf (const std::vector<Step>& steps, Step::Kind kind)
{
    return static_cast<int> (std::count_if (steps.begin(), steps.end(), [kind] (const Step& s) { return s.kind == kind; }));
}

SnapshotRestore::SnapshotRestore (std::vector<Step> stepsToRun, std::function<void (const Step&)> sender)
    : steps (std::move (stepsToRun)), send (std::move (sender))
{
}

juce::String SnapshotRestore::describe (const Step& step)
{
    // Bank and slot are shown one-based, with a two-digit slot: bank 2, slot 6 gives "3-07".
    const auto position = juce::String::formatted ("%d-%02d", step.record.bankNumber + 1, step.record.slot + 1);
    return step.kind == Step::Kind::write ? position + " \"" + step.record.name + "\"" : position;
}

void SnapshotRestore::start (juce::uint32 nowMs)
{
    // Only an idle run starts; a finished, failed or cancelled one is not restarted.
    if (state != State::idle)
        return;

    state = State::running;
    sendCurrent (nowMs);
}

void SnapshotRestore::sendCurrent (juce::uint32 nowMs)
{
    // This is reached after the last Ack, or at start when there are no steps: the run finishes
    // and nothing is sent.
    if (done >= getNumSteps())
    {
        state = State::finished;
        return;
    }

    // This is reset on every send, resends included, so the time-out counts from the latest send.
    sentAtMs = nowMs;
    if (send)
        send (steps[static_cast<size_t> (done)]);
}

void SnapshotRestore::acknowledged (juce::uint32 nowMs)
{
    // A late Ack that arrives after a failure or a cancel does not advance the run.
    if (state != State::running)
        return;

    ++done;
    resends = 0;
    sendCurrent (nowMs);
}

void SnapshotRestore::fail (const juce::String& reason)
{
    const auto& step = steps[static_cast<size_t> (done)];
    failureText = juce::String (step.kind == Step::Kind::write ? "Writing snapshot " : "Clearing slot ")
                + describe (step) + " failed: " + reason
                + " " + juce::String (done) + " of " + juce::String (getNumSteps()) + " changes were made.";
    state = State::failed;
}

void SnapshotRestore::refused()
{
    if (state == State::running)
        fail ("the controller refused it.");
}

void SnapshotRestore::checkTimeout (juce::uint32 nowMs)
{
    // Unsigned subtraction copes with the millisecond counter wrapping: sent at 4294967000 and now
    // at 1704 gives 2000, which times out.
    if (state == State::running && nowMs - sentAtMs >= answerTimeoutMs)
        fail ("the controller did not answer.");
}

void SnapshotRestore::answerLost (juce::uint32 nowMs)
{
    if (state != State::running)
        return;

    // Each step writes or clears one place outright, so sending it again is safe.
    if (resends < maximumResends)
    {
        ++resends;
        sendCurrent (nowMs);
        return;
    }

    fail ("the controller's answer was lost.");
}

void SnapshotRestore::connectionLost()
{
    if (state == State::running)
        fail ("the controller was disconnected.");
}

void SnapshotRestore::cancel()
{
    if (state == State::running)
        state = State::cancelled;
}
