#pragma once

#include "snapshots/SnapshotRecord.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

// Writing a backup back to the controller, one request at a time: each waits
// for the controller's "Ack" before the next leaves; a "Nack" or no answer
// within the time-out stops the run. Plain logic driven by its owner on the
// message thread (answers and the time come from outside).
class SnapshotRestore
{
public:
    static constexpr juce::uint32 answerTimeoutMs = 2000;

    struct Step
    {
        enum class Kind { write, clear };
        Kind kind;
        SnapshotRecord record; // for clear, only bank and slot count
    };

    enum class State { idle, running, finished, failed, cancelled };

    // Every snapshot of the backup is written; every place the controller holds
    // (as last read) that the backup leaves empty is cleared. Writes first, by
    // bank and slot, then clears.
    // With onlyChanges, a snapshot the controller already holds at its place
    // (the same name, the colour in any case) is not written again.
    static std::vector<Step> plan (const juce::Array<SnapshotRecord>& backup, const juce::Array<SnapshotRecord>& onController,
                                   bool onlyChanges = false);

    // Places as (bank, slot) pairs.
    using Places = std::set<std::pair<int, int>>;
    // What the store holds after restoring only the chosen places of a backup:
    // the backup's record (or none) at those, the controller's elsewhere.
    static juce::Array<SnapshotRecord> merge (const juce::Array<SnapshotRecord>& backup,
                                              const juce::Array<SnapshotRecord>& onController, const Places& chosen);
    static int countOf (const std::vector<Step>& steps, Step::Kind kind);

    // send is called for each step as it starts.
    SnapshotRestore (std::vector<Step> steps, std::function<void (const Step&)> send);

    void start (juce::uint32 nowMs);
    void acknowledged (juce::uint32 nowMs);
    void refused();
    void checkTimeout (juce::uint32 nowMs);
    // Whether the controller took the step is unknown (its answer was lost):
    // the step is sent again, once; a second loss stops the run.
    static constexpr int maximumResends = 1;
    void answerLost (juce::uint32 nowMs);
    // The control port has closed: no answer can come any more.
    void connectionLost();
    void cancel();

    State getState() const noexcept     { return state; }
    bool isRunning() const noexcept     { return state == State::running; }
    int getNumSteps() const noexcept    { return static_cast<int> (steps.size()); }
    int getStepsDone() const noexcept   { return done; }
    double getProgress() const noexcept { return steps.empty() ? 1.0 : done / static_cast<double> (steps.size()); }

    // What went wrong, naming the snapshot; empty unless failed.
    juce::String getFailureText() const { return failureText; }

    // "3-07" and, for a write, the name in quotes.
    static juce::String describe (const Step& step);

private:
    void sendCurrent (juce::uint32 nowMs);
    void fail (const juce::String& reason);

    std::vector<Step> steps;
    std::function<void (const Step&)> send;
    State state = State::idle;
    int done = 0;
    int resends = 0;   // of the current step
    juce::uint32 sentAtMs = 0;
    juce::String failureText;
};
