#pragma once

#include "device/Midi.h"
#include "snapshots/SnapshotEdit.h"
#include "snapshots/SnapshotList.h"
#include "snapshots/SnapshotRestore.h"
#include "snapshots/SnapshotStep.h"
#include "snapshots/SnapshotWriter.h"
#include "widgets/UndoHistory.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The one writer of the snapshot list and everything sent about snapshots:
// commands and their answers, without a view. It takes the view's requests
// (moves, swaps, the editor's Save and Remove, a restore) as undoable changes
// in one history: each changes the list, is sent once and followed until the
// controller answers; undo and redo send the inverse change the same way, once
// every change before them is answered (one that changes nothing sends
// nothing). A refused or unanswered change puts the controller's last
// confirmed snapshots back, reads them again and clears the history; so does a
// list from the controller that differs from what the app made it hold. Views
// listen. All operations run on the message thread.
class SnapshotLibrarian : public SnapshotWriter,
                          private juce::Timer
{
public:
    // Each change's and bank selection's time limit for its answer.
    static constexpr juce::uint32 answerTimeoutMs = 2000;

    // What the librarian announces, each at once from the call that caused it.
    using Listener = SnapshotWriter::Listener;

    // The link outlives the librarian.
    explicit SnapshotLibrarian (Midi& midi);
    ~SnapshotLibrarian() override;

    // The snapshots as the app shows them; only the librarian changes them.
    const SnapshotList& getList() const noexcept override { return list; }

    void addListener (Listener* listener) override    { listeners.add (listener); }
    void removeListener (Listener* listener) override { listeners.remove (listener); }

    void addHistoryListener (juce::ChangeListener* listener) override    { history.addListener (listener); }
    void removeHistoryListener (juce::ChangeListener* listener) override { history.removeListener (listener); }

    // A snapshot list text from the controller: loaded into the list
    // when it parses (false, changing nothing, when not).
    bool listArrived (const juce::String& payload);

    // Sends the bank selection to the controller.
    void selectBank (int bank) override;

    // The view's requests, each one step of the history.
    void move (int fromBank, int fromSlot, int toBank, int toSlot) override;
    void save (const SnapshotRecord& edited) override;
    void remove (int bank, int slot) override;
    void undo() override;
    void redo() override;

    // What restoring a backup would write and clear on the controller now.
    std::vector<SnapshotRestore::Step> planRestore (const juce::Array<SnapshotRecord>& backup) const;
    // Makes the controller hold exactly the backup's snapshots, one step of the
    // history named after the file; nothing while a restore runs.
    void restore (const juce::Array<SnapshotRecord>& backup, const juce::String& fileName);
    // The same for only the chosen places of a backup: the controller keeps
    // what it holds elsewhere, and a place that already holds the backup's
    // snapshot is not sent (nor, on undo, one that still holds the old one).
    std::vector<SnapshotRestore::Step> planRestore (const juce::Array<SnapshotRecord>& backup,
                                                    const SnapshotRestore::Places& chosen) const;
    void restore (const juce::Array<SnapshotRecord>& backup, const SnapshotRestore::Places& chosen, const juce::String& label);
    bool isRestoring() const noexcept { return run != nullptr; }
    void cancelRestore();

    const UndoHistory& getHistory() const noexcept { return history; }

    // Looks for answers that are overdue, or that can no longer come because the
    // control port has closed; a timer calls it while something waits.
    void checkTimeouts();

    // Milliseconds for the restore's time-outs; tests replace it (and the
    // link's AnswerQueue::clock, which times the changes).
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    bool hasReadList() const noexcept            { return hasRead; }
    const SnapshotList& getLastConfirmed() const { return confirmed; }
    // Whether a change or a bank selection still waits for its answer; whether a change does.
    bool isWaitingForAnswers() const noexcept    { return ! waiting.empty(); }
    bool isWaitingForChange() const;

private:
    // What a request that the controller answers with Ack or Nack asked for.
    enum class Request
    {
        change,         // update, removal or move: the list already shows it
        bankSelection   // answered like a change, but changes no snapshot
    };

    void timerCallback() override;

    void listLoaded();
    void perform (const std::optional<SnapshotStep>& step);
    void apply (const SnapshotEdit& edit);
    void forgetHistory (bool sayWhy);
    void stepThroughHistory (bool forward);
    void takeWaitingSteps();
    void startRestore (const juce::Array<SnapshotRecord>& held, const SnapshotEdit& edit);
    juce::Array<SnapshotRecord> heldRecords() const;
    void requestSent (Request request, bool sent);
    void requestAnswered (AnswerQueue::Ticket ticket, Request request, AnswerQueue::Answer answer);
    void restoreAnswered (AnswerQueue::Answer answer);
    void forgetWaiting();
    void changeFailed();
    void afterAnswer();
    void restoreStep (const SnapshotRestore::Step& step);
    void announceProgress();
    void finishRestoreIfOver();
    void announce (const std::function<void (Listener&)>& event);

    Midi& midi;
    SnapshotList list;
    juce::ListenerList<Listener> listeners;

    // The requests sent and not yet answered, by their AnswerQueue ticket. The
    // queue hands each its own answer; a time-out ends the waits of all.
    std::map<AnswerQueue::Ticket, Request> waiting;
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
    juce::String restoreLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotLibrarian)
};
