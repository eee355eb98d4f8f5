#include "widgets/Theme.h"
#include "snapshots/SnapshotLibrarian.h"
#include "device/SuggestedFile.h"
#include "snapshots/SnapshotBackup.h"
#include "widgets/ReversibleChange.h"

namespace
{
    const juce::String backUpTitle { "Back up snapshots" };
    const juce::String restoreTitle { "Restore snapshots" };
    constexpr int timeoutCheckIntervalMs = 100;

    juce::String plural (int n, const char* one, const char* many)
    {
        return juce::String (n) + " " + (n == 1 ? one : many);
    }
}

SnapshotLibrarian::SnapshotLibrarian (Midi& m, SnapshotList& l, SnapshotView& v, UserDialogs& d, juce::Component& h)
    : midi (m), list (l), view (v), dialogs (d), host (h), history (v.getUndoButtons())
{
    view.onBankChange = [this] (int bank) { selectBank (bank); };
    view.onMoveRequested = [this] (int fromBank, int fromSlot, int toBank, int toSlot) { move (fromBank, fromSlot, toBank, toSlot); };
    view.onSaveRequested = [this] (const SnapshotRecord& edited) { save (edited); };
    view.onRemoveRequested = [this] (int bank, int slot) { remove (bank, slot); };
    view.getUndoButtons().onUndo = [this] { undo(); };
    view.getUndoButtons().onRedo = [this] { redo(); };
    view.onBackUp = [this] { backUp(); };
    view.onRestore = [this] { restore(); };
}

SnapshotLibrarian::~SnapshotLibrarian()
{
    stopTimer();
    forgetChanges();
    if (restoreTicket)
        midi.getAnswers().forget (*restoreTicket);
    if (progress != nullptr && progress->isCurrentlyModal (false))
        progress->exitModalState (0);
}

bool SnapshotLibrarian::listArrived (const juce::String& payload)
{
    const auto before = list;
    if (! list.load (payload))
        return false;

    listReplaced (before);
    return true;
}

void SnapshotLibrarian::listReplaced (const SnapshotList& before)
{
    // A list that differs from what the app's own changes made of the store
    // means the controller changed it: the history no longer fits it.
    if (tracker.isWaitingForChange())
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
    view.refresh();
}

void SnapshotLibrarian::listLoaded()
{
    // The list is the controller's truth, but a change still waiting for its
    // answer may have been made after the list left: read it again once the
    // changes are answered.
    confirmed = list;
    hasRead = true;
    rereadWhenAnswered = tracker.isWaitingForChange();
}

void SnapshotLibrarian::changeSent (SnapshotChangeTracker::Kind kind, bool sent)
{
    // Without an open control port the request went nowhere and no answer will come.
    if (! sent)
    {
        if (kind == SnapshotChangeTracker::Kind::change)
            changeFailed();
        return;
    }

    tracker.sent (kind);
    changeTickets.push_back (midi.getAnswers().expect (SnapshotChangeTracker::answerTimeoutMs,
                                                       [this] (AnswerQueue::Answer answer) { changeAnswered (answer); }));
    startTimer (timeoutCheckIntervalMs);
}

void SnapshotLibrarian::forgetChanges()
{
    for (auto ticket : changeTickets)
        midi.getAnswers().forget (ticket);
    changeTickets.clear();
}

void SnapshotLibrarian::selectBank (int bank)
{
    changeSent (SnapshotChangeTracker::Kind::bankSelection, midi.selectSnapshotBank (bank));
}

juce::String SnapshotLibrarian::nameOf (int bank, int slot) const
{
    const auto name = list.find (bank, slot).name;
    return name.isNotEmpty() ? name : juce::String::formatted ("%d-%02d", bank + 1, slot + 1);
}

void SnapshotLibrarian::move (int fromBank, int fromSlot, int toBank, int toSlot)
{
    if (list.findInList (fromBank, fromSlot) == nullptr || ! SnapshotList::isValidPosition (toBank, toSlot)
        || (fromBank == toBank && fromSlot == toSlot))
        return;

    const auto name = list.findInList (toBank, toSlot) != nullptr
                          ? "swap of " + nameOf (fromBank, fromSlot) + " and " + nameOf (toBank, toSlot)
                          : "move of " + nameOf (fromBank, fromSlot);
    // A swap is its own inverse as seen from the other place; so is a move.
    perform (SnapshotEdit::move (fromBank, fromSlot, toBank, toSlot), SnapshotEdit::move (toBank, toSlot, fromBank, fromSlot), name);
}

void SnapshotLibrarian::save (const SnapshotRecord& edited)
{
    const auto* current = list.findInList (edited.bankNumber, edited.slot);
    if (current == nullptr)
        return;

    const auto renamed = current->name != edited.name;
    const auto recoloured = current->color != edited.color;
    if (! renamed && ! recoloured)
        return;

    const auto what = renamed == recoloured ? "change of " : (renamed ? "rename of " : "recolour of ");
    perform (SnapshotEdit::store (edited), SnapshotEdit::store (*current), what + nameOf (edited.bankNumber, edited.slot));
}

void SnapshotLibrarian::remove (int bank, int slot)
{
    const auto* current = list.findInList (bank, slot);
    if (current == nullptr)
        return;

    // Undoing stores the record again, with its name and colour.
    perform (SnapshotEdit::remove (bank, slot), SnapshotEdit::store (*current), "removal of " + nameOf (bank, slot));
}

void SnapshotLibrarian::perform (const SnapshotEdit& forward, const SnapshotEdit& backward, const juce::String& name)
{
    if (run == nullptr)
        history.perform (std::make_unique<ReversibleChange<SnapshotEdit>> ([this] (const SnapshotEdit& edit) { apply (edit); },
                                                                          forward, backward),
                         name);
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
    if (tracker.isWaitingForChange())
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
    while (! waitingSteps.empty() && ! tracker.isWaitingForChange() && run == nullptr)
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

    view.refresh();

    if (edit.kind == SnapshotEdit::Kind::restore)
    {
        startRestore (held, edit);
        return;
    }

    view.showNotice ({});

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

    changeSent (SnapshotChangeTracker::Kind::change, sent);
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
        view.showNotice (historyLostNotice);
}

void SnapshotLibrarian::changeAnswered (AnswerQueue::Answer answer)
{
    // Emptied when an earlier time-out ended every wait.
    if (changeTickets.empty())
        return;

    changeTickets.pop_front();

    switch (answer)
    {
        case AnswerQueue::Answer::ack:
            if (tracker.acknowledged())
            {
                changeFailed();
            }
            else if (! tracker.isWaiting() && rereadWhenAnswered)
            {
                rereadWhenAnswered = false;
                midi.requestSnapshotList();
            }
            else if (! tracker.isWaiting() && run == nullptr)
            {
                confirmed = list; // everything shown is now confirmed
            }
            break;

        case AnswerQueue::Answer::nack:
            if (tracker.refused())
                changeFailed();
            break;

        // The controller is not answering (or cannot any more), or whether it took
        // the change is unknown: everything still waiting counts as lost, and
        // its answers, should they come, reach nobody.
        case AnswerQueue::Answer::timedOut:
        case AnswerQueue::Answer::unclear:
        case AnswerQueue::Answer::lost:
            forgetChanges();
            if (tracker.timedOut())
                changeFailed();
            break;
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

    updateRestoreProgress();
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
        const bool changeLost = tracker.isWaitingForChange();
        tracker.reset();
        forgetChanges();
        if (changeLost)
            changeFailed();

        if (run != nullptr)
        {
            run->connectionLost();
            finishRestoreIfOver();
        }
    }

    midi.getAnswers().checkTimeouts();

    if (run != nullptr && ! tracker.isWaiting())
    {
        run->checkTimeout (now);
        finishRestoreIfOver();
    }

    afterAnswer();
}

void SnapshotLibrarian::afterAnswer()
{
    if (! tracker.isWaiting() && run == nullptr)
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
        view.refresh();
    }
    view.showNotice (failedChangeNotice);
    midi.requestSnapshotList();
}

//==============================================================================
void SnapshotLibrarian::backUp()
{
    if (! hasRead)
    {
        dialogs.showMessage (backUpTitle, "The controller's snapshots have not been read yet. "
                                          "Connect the controller and wait until its snapshots are shown.");
        return;
    }

    auto file = dialogs.chooseFileToSave (backUpTitle, SnapshotBackup::filePatterns,
                                          SuggestedFile::inDocuments ("Snapshots", "Snapshots", SnapshotBackup::fileExtension));
    if (file == juce::File())
        return;

    if (! file.hasFileExtension (SnapshotBackup::fileExtension))
        file = file.withFileExtension (SnapshotBackup::fileExtension);

    const auto result = SnapshotBackup::write (confirmed, file);
    if (result.failed())
    {
        dialogs.showMessage (backUpTitle, "The backup could not be saved to " + file.getFullPathName() + ". "
                                          + result.getErrorMessage());
        return;
    }

    const auto count = confirmed.getRecords().size();
    view.showNotice ("Backed up " + plural (count, "snapshot", "snapshots") + " to " + file.getFileName() + ".");
}

void SnapshotLibrarian::restore()
{
    if (run != nullptr)
        return;

    if (! hasRead)
    {
        dialogs.showMessage (restoreTitle, "The controller's snapshots have not been read yet. "
                                           "Connect the controller and wait until its snapshots are shown.");
        return;
    }

    const auto file = dialogs.chooseFileToOpen (restoreTitle, SnapshotBackup::filePatterns);
    if (file == juce::File())
        return;

    juce::Array<SnapshotRecord> backup;
    const auto result = SnapshotBackup::read (file, backup);
    if (result.failed())
    {
        dialogs.showMessage (restoreTitle, file.getFileName() + " cannot be restored. " + result.getErrorMessage()
                                           + " Nothing was sent to the controller.");
        return;
    }

    // The backup as the store will hold it, a place named twice keeping its later record.
    SnapshotList target;
    target.replace (backup);

    const auto steps = SnapshotRestore::plan (target.getRecords(), heldRecords());
    const auto writes = SnapshotRestore::countOf (steps, SnapshotRestore::Step::Kind::write);
    const auto clears = SnapshotRestore::countOf (steps, SnapshotRestore::Step::Kind::clear);

    if (! dialogs.confirm (restoreTitle, "Restoring " + file.getFileName() + " writes "
                                         + plural (writes, "snapshot", "snapshots") + " and clears "
                                         + plural (clears, "slot", "slots") + " on the controller. Continue?"))
        return;

    auto forward = SnapshotEdit::restore (target.getRecords());
    forward.label = file.getFileName();
    auto backward = SnapshotEdit::restore (list.getRecords());
    backward.label = "the snapshots as they were before " + file.getFileName();
    perform (forward, backward, "restore of " + file.getFileName());
}

void SnapshotLibrarian::startRestore (const juce::Array<SnapshotRecord>& held, const SnapshotEdit& edit)
{
    restoreFileName = edit.label;
    view.detail.close();
    view.showNotice ({});

    progress = std::make_unique<SnapshotRestoreProgress>();
    progress->onCancel = [this] { cancelRestore(); };
    host.addAndMakeVisible (*progress);
    progress->setBounds (host.getLocalBounds());
    progress->enterModalState (true);

    run = std::make_unique<SnapshotRestore> (SnapshotRestore::plan (edit.records, held),
                                             [this] (const SnapshotRestore::Step& step) { restoreStep (step); });
    startTimer (timeoutCheckIntervalMs);
    run->start (clock());
    updateRestoreProgress();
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

void SnapshotLibrarian::updateRestoreProgress()
{
    if (run == nullptr || progress == nullptr)
        return;

    const auto index = juce::jmin (run->getStepsDone() + 1, run->getNumSteps());
    progress->setProgress (run->getProgress(), "Change " + juce::String (index) + " of " + juce::String (run->getNumSteps()));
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

    if (progress != nullptr)
    {
        if (progress->isCurrentlyModal (false))
            progress->exitModalState (0);
        host.removeChildComponent (progress.get());
        progress.reset();
    }

    // Whatever happened, show what the controller now holds.
    midi.requestSnapshotList();

    const auto doneText = juce::String (finished->getStepsDone()) + " of " + juce::String (finished->getNumSteps());

    // Part of a restore leaves the store as no step of the history describes it.
    if (finished->getState() != SnapshotRestore::State::finished)
        forgetHistory (false);

    switch (finished->getState())
    {
        case SnapshotRestore::State::finished:
            view.showNotice ("Restored " + restoreFileName + ": " + doneText + " changes made.");
            break;
        case SnapshotRestore::State::failed:
            dialogs.showMessage (restoreTitle, "The restore stopped. " + finished->getFailureText());
            break;
        case SnapshotRestore::State::cancelled:
            dialogs.showMessage (restoreTitle, "The restore was cancelled after " + doneText + " changes.");
            break;
        case SnapshotRestore::State::idle:
        case SnapshotRestore::State::running:
            break;
    }
}
