#include "widgets/Theme.h"
#include "snapshots/SnapshotLibrarian.h"
#include "device/SuggestedFile.h"
#include "snapshots/SnapshotBackup.h"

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
    : midi (m), list (l), view (v), dialogs (d), host (h)
{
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

void SnapshotLibrarian::listLoaded()
{
    // The list is the controller's truth, but a change still waiting for its
    // answer may have been made after the list left: read it again once the
    // changes are answered.
    confirmed = list;
    hasRead = true;
    rereadWhenAnswered = tracker.isWaitingForChange();
}

void SnapshotLibrarian::changeSent (SnapshotChangeTracker::Kind kind)
{
    // Without an open control port the request went nowhere and no answer will come.
    if (! midi.isControlOutputOpen())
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
    midi.selectSnapshotBank (bank);
    changeSent (SnapshotChangeTracker::Kind::bankSelection);
}

void SnapshotLibrarian::move (int fromBank, int fromSlot, int toBank, int toSlot)
{
    view.showNotice ({});
    midi.moveSnapshot (fromBank, fromSlot, toBank, toSlot);
    changeSent (SnapshotChangeTracker::Kind::change);
}

void SnapshotLibrarian::sendEditorActions (const std::vector<SnapshotDetail::Action>& actions)
{
    for (const auto& action : actions)
    {
        if (action.action == actionSave)
            midi.updateSnapshot (action.bank, action.slot, SnapshotList::toJson (action.record));
        else if (action.action == actionRemove)
            midi.removeSnapshot (action.bank, action.slot);
        else
            continue;

        view.showNotice ({});
        changeSent (SnapshotChangeTracker::Kind::change);
    }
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

        // The controller is not answering (or cannot any more): everything still
        // waiting counts as lost, and its answers, should they come, reach nobody.
        case AnswerQueue::Answer::timedOut:
        case AnswerQueue::Answer::lost:
            forgetChanges();
            if (tracker.timedOut())
                changeFailed();
            break;
    }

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

    // A change still waiting for its answer may fill a place the confirmed list
    // leaves empty: clear whatever either of them holds.
    auto held = confirmed.getRecords();
    held.addArray (list.getRecords());

    auto steps = SnapshotRestore::plan (backup, held);
    const auto writes = SnapshotRestore::countOf (steps, SnapshotRestore::Step::Kind::write);
    const auto clears = SnapshotRestore::countOf (steps, SnapshotRestore::Step::Kind::clear);

    if (! dialogs.confirm (restoreTitle, "Restoring " + file.getFileName() + " writes "
                                         + plural (writes, "snapshot", "snapshots") + " and clears "
                                         + plural (clears, "slot", "slots") + " on the controller. Continue?"))
        return;

    restoreFileName = file.getFileName();
    view.detail.close();
    view.showNotice ({});

    progress = std::make_unique<SnapshotRestoreProgress>();
    progress->onCancel = [this] { cancelRestore(); };
    host.addAndMakeVisible (*progress);
    progress->setBounds (host.getLocalBounds());
    progress->enterModalState (true);

    run = std::make_unique<SnapshotRestore> (std::move (steps), [this] (const SnapshotRestore::Step& step) { restoreStep (step); });
    startTimer (timeoutCheckIntervalMs);
    run->start (clock());
    updateRestoreProgress();
    finishRestoreIfOver();
}

void SnapshotLibrarian::restoreStep (const SnapshotRestore::Step& step)
{
    const auto& record = step.record;
    if (step.kind == SnapshotRestore::Step::Kind::write)
        midi.updateSnapshot (record.bankNumber, record.slot, SnapshotList::toJson (record));
    else
        midi.removeSnapshot (record.bankNumber, record.slot);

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
