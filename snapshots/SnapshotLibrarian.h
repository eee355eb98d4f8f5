#pragma once

#include "widgets/UserDialogs.h"
#include "device/Midi.h"
#include "snapshots/SnapshotChangeTracker.h"
#include "snapshots/SnapshotEdit.h"
#include "snapshots/SnapshotList.h"
#include "snapshots/SnapshotRestore.h"
#include "snapshots/SnapshotRestoreProgress.h"
#include "snapshots/SnapshotView.h"
#include "widgets/UndoHistory.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The one writer of the snapshot list and everything sent about snapshots.
// It takes the view's requests (moves, swaps, the editor's Save and Remove,
// a restore) as undoable changes in one history: each changes the list,
// is sent once and followed until the controller answers; undo and redo send
// the inverse change the same way, once every change before them is answered
// (one that changes nothing sends nothing). A refused or unanswered change puts the
// controller's last confirmed snapshots back on screen, reads them again, says
// so and clears the history; so does a list from the controller that differs
// from what the app made it hold. Also backs the snapshots up to a file.
// All operations run on the message thread.
class SnapshotLibrarian : private juce::Timer
{
public:
    static constexpr const char* failedChangeNotice = "The controller did not take the change; showing its snapshots again.";
    static constexpr const char* historyLostNotice = "The controller's snapshots changed; nothing is left to undo.";

    // host is the component the restore's progress window covers.
    SnapshotLibrarian (Midi& midi, SnapshotList& list, SnapshotView& view, UserDialogs& dialogs, juce::Component& host);
    ~SnapshotLibrarian() override;

    // A snapshot list text from the controller: loaded into the list and shown
    // when it parses (false, changing nothing, when not).
    bool listArrived (const juce::String& payload);

    // The same, for a list someone else has loaded already: before is what it held until then.
    void listReplaced (const SnapshotList& before);

    void selectBank (int bank);

    // The view's requests, each one step of the history.
    void move (int fromBank, int fromSlot, int toBank, int toSlot);
    void save (const SnapshotRecord& edited);
    void remove (int bank, int slot);
    void undo();
    void redo();

    // The buttons in the view's bottom strip.
    void backUp();
    void restore();

    const UndoHistory& getHistory() const noexcept { return history; }

    // Looks for answers that are overdue, or that can no longer come because the
    // control port has closed; a timer calls it while something waits.
    void checkTimeouts();

    // Milliseconds for the restore's time-outs; tests replace it (and the
    // link's AnswerQueue::clock, which times the changes).
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    bool hasReadList() const noexcept               { return hasRead; }
    const SnapshotList& getLastConfirmed() const    { return confirmed; }
    const SnapshotChangeTracker& getTracker() const { return tracker; }
    bool isRestoring() const noexcept               { return run != nullptr; }
    SnapshotRestoreProgress* getRestoreProgress()   { return progress.get(); }
    void cancelRestore();

private:
    void timerCallback() override;

    void listLoaded();
    void perform (const SnapshotEdit& forward, const SnapshotEdit& backward, const juce::String& name);
    void apply (const SnapshotEdit& edit);
    void forgetHistory (bool sayWhy);
    void stepThroughHistory (bool forward);
    void takeWaitingSteps();
    void startRestore (const juce::Array<SnapshotRecord>& held, const SnapshotEdit& edit);
    juce::String nameOf (int bank, int slot) const;
    juce::Array<SnapshotRecord> heldRecords() const;
    void changeSent (SnapshotChangeTracker::Kind kind, bool sent);
    void changeAnswered (AnswerQueue::Answer answer);
    void restoreAnswered (AnswerQueue::Answer answer);
    void forgetChanges();
    void changeFailed();
    void afterAnswer();
    void restoreStep (const SnapshotRestore::Step& step);
    void updateRestoreProgress();
    void finishRestoreIfOver();

    Midi& midi;
    SnapshotList& list;
    SnapshotView& view;
    UserDialogs& dialogs;
    juce::Component& host;

    SnapshotChangeTracker tracker;
    std::deque<AnswerQueue::Ticket> changeTickets; // in the order sent, as the tracker's entries
    std::optional<AnswerQueue::Ticket> restoreTicket;
    SnapshotList confirmed; // the controller's snapshots as last read or acknowledged
    bool hasRead = false;
    bool rereadWhenAnswered = false; // a list arrived while changes were on their way

    UndoHistory history;
    // Undo (false) and redo (true) pressed while a change waited for its
    // answer, taken in order once it is answered; dropped when it fails.
    std::deque<bool> waitingSteps;
    // The app's list as it stood before a list arrived while changes waited:
    // the list that follows their answers is judged against it.
    std::optional<SnapshotList> expectedAfterAnswers;

    std::unique_ptr<SnapshotRestore> run;
    std::unique_ptr<SnapshotRestoreProgress> progress;
    juce::String restoreFileName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotLibrarian)
};
