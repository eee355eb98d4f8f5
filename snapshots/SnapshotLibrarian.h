#pragma once

#include "widgets/UserDialogs.h"
#include "device/Midi.h"
#include "snapshots/SnapshotChangeTracker.h"
#include "snapshots/SnapshotDetail.h"
#include "snapshots/SnapshotList.h"
#include "snapshots/SnapshotRestore.h"
#include "snapshots/SnapshotRestoreProgress.h"
#include "snapshots/SnapshotView.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The main component's helper for everything it sends about snapshots: moves,
// bank selections and the editor's actions, each sent once and followed until
// the controller answers; a refused or unanswered change puts the controller's
// last confirmed snapshots back on screen, reads them again and says so. Also
// backs the snapshots up to a file and restores them from one.
// All operations run on the message thread.
class SnapshotLibrarian : private juce::Timer
{
public:
    static constexpr const char* failedChangeNotice = "The controller did not take the change; showing its snapshots again.";

    // host is the component the restore's progress window covers.
    SnapshotLibrarian (Midi& midi, SnapshotList& list, SnapshotView& view, UserDialogs& dialogs, juce::Component& host);
    ~SnapshotLibrarian() override;

    // A snapshot list from the controller has just been loaded into the list.
    void listLoaded();

    void selectBank (int bank);
    void move (int fromBank, int fromSlot, int toBank, int toSlot);
    void sendEditorActions (const std::vector<SnapshotDetail::Action>& actions);

    // The buttons in the view's bottom strip.
    void backUp();
    void restore();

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

    void changeSent (SnapshotChangeTracker::Kind kind);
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

    std::unique_ptr<SnapshotRestore> run;
    std::unique_ptr<SnapshotRestoreProgress> progress;
    juce::String restoreFileName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotLibrarian)
};
