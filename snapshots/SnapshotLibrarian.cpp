#include "snapshots/SnapshotLibrarian.h"
#include "device/ListenerCalls.h"
#include "widgets/ReversibleChange.h"

#include <algorithm>

namespace
{
    constexpr int timeoutCheckIntervalMs = 100;
}

SnapshotLibrarian::SnapshotLibrarian (Midi& m)
    : midi (m)
{
}

SnapshotLibrarian::~SnapshotLibrarian()
{
    stopTimer();
    forgetWaiting();
    if (restoreTicket)
        midi.getAnswers().forget (*restoreTicket);
}

bool SnapshotLibrarian::listArrived (const juce::String& payload)
{
    const auto before = list;
    if (! list.load (payload))
        return false;

    // A list that differs from what the app's own changes made of the store
    // means the controller changed it: the history no longer fits it.
    if (isWaitingForChange())
    {
        if (! expectedAfterAnswers)
            expectedAfterAnswers = before;
    }
    else if (run == nullptr)
    {
        const auto expected = expectedAfterAnswers.value_or (before);
        expectedAfterAnswers.reset();
        if (! list.holdsSameAs (expected))
            forgetHistory (true);
    }

    listLoaded();
    announce ([] (Listener& l) { l.snapshotsChanged(); });
    return true;
}

void SnapshotLibrarian::listLoaded()
{
    // The list is the controller's truth, but a change still waiting for its
    // answer may have been made after the list left: read it again once the
    // changes are answered.
    confirmed = list;
    hasRead = true;
    rereadWhenAnswered = isWaitingForChange();
}

bool SnapshotLibrarian::isWaitingForChange() const
{
    return std::any_of (waiting.begin(), waiting.end(), [] (const auto& entry) { return entry.second == Request::change; });
}

void SnapshotLibrarian::requestSent (Request request, bool sent)
{
    // Without an open control port the request went nowhere and no answer will come.
    if (! sent)
    {
        if (request == Request::change)
            changeFailed();
        return;
    }

    // The handler learns its ticket once expect() has returned; the queue never calls it before.
    auto ticket = std::make_shared<AnswerQueue::Ticket> (0);
    *ticket = midi.getAnswers().expect (answerTimeoutMs, [this, ticket, request] (AnswerQueue::Answer answer)
                                        {
                                            requestAnswered (*ticket, request, answer);
                                        });
    waiting.emplace (*ticket, request);
    startTimer (timeoutCheckIntervalMs);
}

void SnapshotLibrarian::forgetWaiting()
{
    for (const auto& entry : waiting)
        midi.getAnswers().forget (entry.first);
    waiting.clear();
}

void SnapshotLibrarian::selectBank (int bank)
{
    requestSent (Request::bankSelection, midi.selectSnapshotBank (bank));
}

void SnapshotLibrarian::move (int fromBank, int fromSlot, int toBank, int toSlot)
{
    perform (SnapshotStep::move (list, fromBank, fromSlot, toBank, toSlot));
}

void SnapshotLibrarian::save (const SnapshotRecord& edited)
{
    perform (SnapshotStep::save (list, edited));
}

void SnapshotLibrarian::remove (int bank, int slot)
{
    perform (SnapshotStep::remove (list, bank, slot));
}

void SnapshotLibrarian::perform (const std::optional<SnapshotStep>& step)
{
    if (step && run == nullptr)
        history.perform (std::make_unique<ReversibleChange<SnapshotEdit>> ([this] (const SnapshotEdit& edit) { apply (edit); },
                                                                          step->forward, step->backward),
                         step->name);
}

void SnapshotLibrarian::undo()
{
    stepThroughHistory (false);
}

void SnapshotLibrarian::redo()
{
    stepThroughHistory (true);
}

void SnapshotLibrarian::stepThroughHistory (bool forward)
{
    if (run != nullptr)
        return;

    // The step it reverses may still be refused: wait for its answer.
    if (isWaitingForChange())
    {
        waitingSteps.push_back (forward);
        return;
    }

    if (forward)
        history.redo();
    else
        history.undo();
}

void SnapshotLibrarian::takeWaitingSteps()
{
    while (! waitingSteps.empty() && ! isWaitingForChange() && run == nullptr)
    {
        const auto forward = waitingSteps.front();
        waitingSteps.pop_front();
        stepThroughHistory (forward);
    }
}

void SnapshotLibrarian::apply (const SnapshotEdit& edit)
{
    const auto held = heldRecords();
    const auto before = list;
    edit.applyTo (list);
    if (expectedAfterAnswers)
        edit.applyTo (*expectedAfterAnswers);

    announce ([] (Listener& l) { l.snapshotsChanged(); });

    if (edit.kind == SnapshotEdit::Kind::restore)
    {
        startRestore (held, edit);
        return;
    }

    announce ([] (Listener& l) { l.changeMade(); });

    // Nothing to ask the controller for.
    if (list.holdsSameAs (before))
        return;

    const auto& record = edit.record;
    bool sent = false;
    switch (edit.kind)
    {
        case SnapshotEdit::Kind::move:    sent = midi.moveSnapshot (edit.fromBank, edit.fromSlot, edit.toBank, edit.toSlot); break;
        case SnapshotEdit::Kind::store:   sent = midi.updateSnapshot (record.bankNumber, record.slot, SnapshotList::toJson (record)); break;
        case SnapshotEdit::Kind::remove:  sent = midi.removeSnapshot (record.bankNumber, record.slot); break;
        case SnapshotEdit::Kind::restore: break;
    }

    requestSent (Request::change, sent);
}

juce::Array<SnapshotRecord> SnapshotLibrarian::heldRecords() const
{
    // A change still waiting for its answer may fill a place the confirmed list
    // leaves empty: a restore clears whatever either of them holds.
    auto held = confirmed.getRecords();
    held.addArray (list.getRecords());
    return held;
}

void SnapshotLibrarian::forgetHistory (bool sayWhy)
{
    waitingSteps.clear();
    if (history.forget() && sayWhy)
        announce ([] (Listener& l) { l.historyLost(); });
}

void SnapshotLibrarian::requestAnswered (AnswerQueue::Ticket ticket, Request request, AnswerQueue::Answer answer)
{
    // A wait that an earlier time-out ended, whose handler the queue had taken already.
    if (waiting.erase (ticket) == 0)
        return;

    switch (answer)
    {
        case AnswerQueue::Answer::ack:
            if (! isWaitingForAnswers() && rereadWhenAnswered)
            {
                rereadWhenAnswered = false;
                midi.requestSnapshotList();
            }
            else if (! isWaitingForAnswers() && run == nullptr)
            {
                confirmed = list; // everything shown is now confirmed
            }
            break;

        case AnswerQueue::Answer::nack:
            if (request == Request::change)
                changeFailed();
            break;

        // The controller is not answering (or cannot any more), or whether it took
        // the change is unknown: everything still waiting counts as lost, and
        // its answers, should they come, reach nobody.
        case AnswerQueue::Answer::timedOut:
        case AnswerQueue::Answer::unclear:
        case AnswerQueue::Answer::lost:
        {
            const auto changeLost = request == Request::change || isWaitingForChange();
            forgetWaiting();
            if (changeLost)
                changeFailed();
            break;
        }
    }

    // Undo and redo pressed meanwhile go now that nothing they reverse can be refused.
    takeWaitingSteps();
    afterAnswer();
}

void SnapshotLibrarian::restoreAnswered (AnswerQueue::Answer answer)
{
    if (run == nullptr)
        return;

    switch (answer)
    {
        case AnswerQueue::Answer::ack:      run->acknowledged (clock()); break;
        case AnswerQueue::Answer::nack:     run->refused(); break;
        case AnswerQueue::Answer::unclear:  run->answerLost (clock()); break;
        case AnswerQueue::Answer::lost:     run->connectionLost(); break;
        case AnswerQueue::Answer::timedOut: break; // the restore keeps its own time
    }

    announceProgress();
    finishRestoreIfOver();
}

void SnapshotLibrarian::timerCallback()
{
    checkTimeouts();
}

void SnapshotLibrarian::checkTimeouts()
{
    const auto now = clock();

    // Unplugged: nothing sent can be answered any more, so waiting on is pointless.
    if (! midi.isControlOutputOpen())
    {
        const bool changeLost = isWaitingForChange();
        forgetWaiting();
        if (changeLost)
            changeFailed();

        if (run != nullptr)
        {
            run->connectionLost();
            finishRestoreIfOver();
        }
    }

    midi.getAnswers().checkTimeouts();

    if (run != nullptr && ! isWaitingForAnswers())
    {
        run->checkTimeout (now);
        finishRestoreIfOver();
    }

    afterAnswer();
}

void SnapshotLibrarian::afterAnswer()
{
    if (! isWaitingForAnswers() && run == nullptr)
        stopTimer();
}

void SnapshotLibrarian::changeFailed()
{
    rereadWhenAnswered = false;
    expectedAfterAnswers.reset();

    // The history's steps no longer match what the controller holds.
    forgetHistory (false);

    // Put back what the controller last confirmed, then ask it for the truth.
    if (hasRead)
    {
        list = confirmed;
        announce ([] (Listener& l) { l.snapshotsChanged(); });
    }
    announce ([] (Listener& l) { l.changeFailed(); });
    midi.requestSnapshotList();
}

//==============================================================================
std::vector<SnapshotRestore::Step> SnapshotLibrarian::planRestore (const juce::Array<SnapshotRecord>& backup) const
{
    // The backup as the store will hold it, a place named twice keeping its later record.
    SnapshotList target;
    target.replace (backup);
    return SnapshotRestore::plan (target.getRecords(), heldRecords());
}

void SnapshotLibrarian::restore (const juce::Array<SnapshotRecord>& backup, const juce::String& fileName)
{
    if (run != nullptr)
        return;

    SnapshotList target;
    target.replace (backup);

    auto forward = SnapshotEdit::restore (target.getRecords());
    forward.label = fileName;
    auto backward = SnapshotEdit::restore (list.getRecords());
    backward.label = "the snapshots as they were before " + fileName;
    perform (SnapshotStep { forward, backward, "restore of " + fileName });
}

std::vector<SnapshotRestore::Step> SnapshotLibrarian::planRestore (const juce::Array<SnapshotRecord>& backup,
                                                                   const SnapshotRestore::Places& chosen) const
{
    SnapshotList target;
    target.replace (SnapshotRestore::merge (backup, list.getRecords(), chosen));
    return SnapshotRestore::plan (target.getRecords(), heldRecords(), true);
}

void SnapshotLibrarian::restore (const juce::Array<SnapshotRecord>& backup, const SnapshotRestore::Places& chosen,
                                 const juce::String& label)
{
    if (run != nullptr)
        return;

    SnapshotList target;
    target.replace (SnapshotRestore::merge (backup, list.getRecords(), chosen));

    auto forward = SnapshotEdit::restore (target.getRecords());
    forward.label = label;
    forward.onlyChanges = true;
    auto backward = SnapshotEdit::restore (list.getRecords());
    backward.label = "the snapshots as they were before " + label;
    backward.onlyChanges = true;
    perform (SnapshotStep { forward, backward, "restore of " + label });
}

void SnapshotLibrarian::startRestore (const juce::Array<SnapshotRecord>& held, const SnapshotEdit& edit)
{
    restoreLabel = edit.label;
    run = std::make_unique<SnapshotRestore> (SnapshotRestore::plan (edit.records, held, edit.onlyChanges),
                                             [this] (const SnapshotRestore::Step& step) { restoreStep (step); });
    announce ([] (Listener& l) { l.restoreStarted(); });

    startTimer (timeoutCheckIntervalMs);
    run->start (clock());
    announceProgress();
    finishRestoreIfOver();
}

void SnapshotLibrarian::restoreStep (const SnapshotRestore::Step& step)
{
    const auto& record = step.record;
    const auto sent = step.kind == SnapshotRestore::Step::Kind::write
                          ? midi.updateSnapshot (record.bankNumber, record.slot, SnapshotList::toJson (record))
                          : midi.removeSnapshot (record.bankNumber, record.slot);

    // Not sent: no answer can come (the caller finishes the run).
    if (! sent)
    {
        run->connectionLost();
        return;
    }

    // One step waits at a time; no time limit here, the restore keeps its own.
    restoreTicket = midi.getAnswers().expect (0, [this] (AnswerQueue::Answer answer)
                                              {
                                                  restoreTicket.reset();
                                                  restoreAnswered (answer);
                                              });
}

void SnapshotLibrarian::announceProgress()
{
    if (run != nullptr)
        announce ([this] (Listener& l) { l.restoreProgressed (*run); });
}

void SnapshotLibrarian::cancelRestore()
{
    if (run == nullptr)
        return;

    run->cancel();
    finishRestoreIfOver();
}

void SnapshotLibrarian::finishRestoreIfOver()
{
    if (run == nullptr || run->isRunning())
        return;

    const auto finished = std::move (run);
    afterAnswer();

    // A late answer to the last step reaches nobody.
    if (restoreTicket)
        midi.getAnswers().forget (*restoreTicket);
    restoreTicket.reset();

    // Whatever happened, show what the controller now holds.
    midi.requestSnapshotList();

    // Part of a restore leaves the store as no step of the history describes it.
    if (finished->getState() != SnapshotRestore::State::finished)
        forgetHistory (false);

    announce ([&] (Listener& l) { l.restoreFinished (*finished, restoreLabel); });
}

void SnapshotLibrarian::announce (const std::function<void (Listener&)>& event)
{
    callListeners (listeners, event);
}
