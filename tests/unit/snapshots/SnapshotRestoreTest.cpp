/*
 * Unit tests for SnapshotRestore, which turns a backup list and the controller's current list into
 * a plan of write and clear steps, then sends that plan one step at a time through a callback. The
 * tests play the controller by calling acknowledged, refused, checkTimeout and cancel with
 * millisecond timestamps, and check what was sent, the state, the progress and the failure text.
 * Each run is constructed with its plan and then started before any answer. Once it is finished,
 * failed or cancelled, further answers send nothing.
 */
#include "snapshots/SnapshotRestore.h"

#include <gtest/gtest.h>

namespace
{
    using Step = SnapshotRestore::Step;
    using State = SnapshotRestore::State;

    // Takes bank before slot for readability, while the record itself stores slot first.
    SnapshotRecord record (int bank, int slot, const char* name = "")
    {
        return { slot, bank, "FFFFFF", name };
    }

    // describe shows places one-based with a two-digit slot, so bank 1 slot 4 prints as "2-05".
    juce::String describeAll (const std::vector<Step>& steps)
    {
        juce::StringArray texts;
        for (const auto& s : steps)
            texts.add ((s.kind == Step::Kind::write ? "write " : "clear ") + SnapshotRestore::describe (s));
        return texts.joinIntoString (", ");
    }

    TEST (SnapshotRestore, PlanWritesTheBackupAndClearsWhatItLeavesEmpty)
    {
        const juce::Array<SnapshotRecord> backup { record (1, 4, "B"), record (0, 9, "A") };
        const juce::Array<SnapshotRecord> controller {
            record (0, 9, "changed"),           // rewritten
            record (2, 0, "new"),               // cleared
            record (5, 40, "out of range"),     // no such place
            record (1, 35, "new too"),          // cleared
            record (2, 0, "duplicate")          // cleared once
        };

        // Each backup record becomes a write, including 0-9, which the controller holds with a
        // different name. The controller's 2-0 and 1-35 are absent from the backup and become
        // clears, and the duplicate 2-0 is cleared only once. The place 5-40 yields no step.
        // Writes come before clears, each sorted by place.
        const auto steps = SnapshotRestore::plan (backup, controller);
        EXPECT_EQ (describeAll (steps), "write 1-10 \"A\", write 2-05 \"B\", clear 2-36, clear 3-01");
        EXPECT_EQ (SnapshotRestore::countOf (steps, Step::Kind::write), 2);
        EXPECT_EQ (SnapshotRestore::countOf (steps, Step::Kind::clear), 2);

        EXPECT_TRUE (SnapshotRestore::plan ({}, {}).empty());
    }

    // The restore sends one step, then waits; the test plays the controller.
    struct RestoreRun
    {
        // Declared before restore so it already exists when the callback is installed and is
        // destroyed after restore.
        std::vector<Step> sent;
        SnapshotRestore restore;

        explicit RestoreRun (std::vector<Step> steps)
            : restore (std::move (steps), [this] (const Step& s) { sent.push_back (s); })
        {
        }
    };

    std::vector<Step> threeSteps()
    {
        // Two writes at 1-01 and 1-02, plus a clear of 4-04 because the controller holds 3-3,
        // which the backup lacks.
        return SnapshotRestore::plan ({ record (0, 0, "One"), record (0, 1, "Two") }, { record (3, 3, "Extra") });
    }

    TEST (SnapshotRestore, SendsOneRequestAtATime)
    {
        RestoreRun run (threeSteps());
        run.restore.start (1000);
        EXPECT_EQ (run.sent.size(), 1u);
        EXPECT_EQ (run.restore.getState(), State::running);

        // Only 1999 ms have passed since the first send, which is not yet a timeout.
        run.restore.checkTimeout (2999);
        EXPECT_EQ (run.sent.size(), 1u) << "still waiting for the answer";
        run.restore.acknowledged (3000);
        EXPECT_EQ (run.sent.size(), 2u);
        // Progress is steps done over steps planned, here 1 of 3.
        EXPECT_DOUBLE_EQ (run.restore.getProgress(), 1.0 / 3.0);
        run.restore.checkTimeout (4999);   // the second step's own clock started at 3000
        run.restore.acknowledged (5000);
        run.restore.acknowledged (5001);
        EXPECT_EQ (run.restore.getState(), State::finished);
        EXPECT_EQ (run.restore.getStepsDone(), 3);
        EXPECT_EQ (describeAll (run.sent), "write 1-01 \"One\", write 1-02 \"Two\", clear 4-04");

        run.restore.acknowledged (6000);
        EXPECT_EQ (run.sent.size(), 3u) << "late answers send nothing";
    }

    TEST (SnapshotRestore, StopsAtTheFailingSnapshot)
    {
        // The first failAt steps are acknowledged, then the next one is refused or left
        // unanswered. The text names that step and counts the steps done, so failAt 1 reads "1 of
        // 3 changes".
        struct Case { const char* name; int failAt; bool silent; const char* text; };
        const Case cases[] = {
            { "refused first", 0, false, "Writing snapshot 1-01 \"One\" failed: the controller refused it. 0 of 3 changes were made." },
            { "refused second", 1, false, "Writing snapshot 1-02 \"Two\" failed: the controller refused it. 1 of 3 changes were made." },
            { "clear unanswered", 2, true, "Clearing slot 4-04 failed: the controller did not answer. 2 of 3 changes were made." },
        };

        for (const auto& c : cases)
        {
            RestoreRun run (threeSteps());
            juce::uint32 now = 0;
            run.restore.start (now);
            for (int i = 0; i < c.failAt; ++i)
                run.restore.acknowledged (now += 10);

            if (c.silent)
                run.restore.checkTimeout (now + SnapshotRestore::answerTimeoutMs);
            else
                run.restore.refused();

            EXPECT_EQ (run.restore.getState(), State::failed) << c.name;
            EXPECT_EQ (run.restore.getFailureText(), c.text) << c.name;
            EXPECT_EQ (run.sent.size(), static_cast<size_t> (c.failAt + 1)) << c.name << ": nothing after the failure";
            run.restore.acknowledged (now + 5000);
            EXPECT_EQ (run.sent.size(), static_cast<size_t> (c.failAt + 1)) << c.name;
        }
    }

    TEST (SnapshotRestore, CancelStopsBeforeTheNextRequest)
    {
        RestoreRun run (threeSteps());
        run.restore.start (0);
        // Cancelling while the first step awaits its answer ends the run at once. That answer then
        // sends nothing, and a cancel leaves no failure text.
        run.restore.cancel();
        EXPECT_EQ (run.restore.getState(), State::cancelled);
        run.restore.acknowledged (10);
        EXPECT_EQ (run.sent.size(), 1u);
        EXPECT_TRUE (run.restore.getFailureText().isEmpty());
    }

    TEST (SnapshotRestore, AnEmptyPlanFinishesAtOnce)
    {
        // With no steps, start finishes immediately without calling the callback, and progress
        // reads as complete.
        RestoreRun run ({});
        run.restore.start (0);
        EXPECT_EQ (run.restore.getState(), State::finished);
        EXPECT_TRUE (run.sent.empty());
        EXPECT_DOUBLE_EQ (run.restore.getProgress(), 1.0);
    }
}
