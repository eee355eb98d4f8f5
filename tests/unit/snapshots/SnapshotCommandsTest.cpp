/*
 * Runs the snapshot librarian alone over a MIDI link to the virtual controller. It checks what the
 * librarian sends, what it announces, what its list shows and what history it keeps for each way
 * the controller may answer. SetUp fills the controller with two snapshots, reads the list once,
 * then clears the sent requests and announcements, so every test starts from the same confirmed
 * state. Both the MIDI answer tracking and the librarian read the fixture's now as their clock, so
 * tests pass time-outs exactly by adding to it. Each parameter table pairs an optional fault setup
 * with the steps that let the controller answer, then lists the expected requests and
 * announcements.
 */
#include "device/Midi.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "snapshots/SnapshotLibrarian.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ReceivedRequests.h"
#include "tests/support/RecordingHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
    // What the librarian announces, a few words each, in order.
    struct Announcements : public SnapshotLibrarian::Listener
    {
        // Each callback appends a short word, so a test compares the whole order of announcements
        // as one string array.
        juce::StringArray heard;

        void snapshotsChanged() override { heard.add ("changed"); }
        void changeMade() override       { heard.add ("made"); }
        void changeFailed() override     { heard.add ("failed"); }
        void historyLost() override      { heard.add ("history lost"); }
        void restoreStarted() override   { heard.add ("restore started"); }

        void restoreProgressed (const SnapshotRestore& run) override
        {
            // Progress is recorded as done/total. For example, a three-step restore announces step
            // 0/3 before any step is answered.
            heard.add ("step " + juce::String (run.getStepsDone()) + "/" + juce::String (run.getNumSteps()));
        }

        void restoreFinished (const SnapshotRestore& run, const juce::String& label) override
        {
            // The restore's state is cast to int and used as an index, so this array must keep the
            // state enumeration's order.
            const char* const states[] = { "idle", "running", "finished", "failed", "cancelled" };
            heard.add (juce::String ("restore ") + states[(int) run.getState()] + ": " + label);
        }
    };

    // Hands the controller's snapshot lists to the librarian, as the session does.
    struct ListsToLibrarian : public RecordingHandler
    {
        // This must be set before the first list arrives, because applySnapshotList calls through
        // it without a check.
        SnapshotLibrarian* librarian = nullptr;
        void applySnapshotList (const juce::String& payload) override { librarian->listArrived (payload); }
    };

    // The librarian alone on the link to the virtual controller: no view, no
    // window. Verse lies at 1-05 and Chorus at 1-10, read before each test.
    struct SnapshotCommands : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        ListsToLibrarian handler;
        // Members are built in declaration order, so midi comes after handler and ports, and the
        // librarian after midi.
        Midi midi { handler, ports };
        SnapshotLibrarian librarian { midi };
        Announcements announced;
        // This is the shared clock in milliseconds for both the answer tracking and the librarian.
        // Only the tests move it forward.
        juce::uint32 now = 1000;

        // One change to the controller's fault plan.
        void fault (const std::function<void (ControllerFaultPlan&)>& change)
        {
            // The whole plan is read, edited and written back, so faults set earlier in the same
            // test stay in place.
            auto plan = controller.getFaults();
            change (plan);
            controller.setFaults (plan);
        }

        void SetUp() override
        {
            // Slots and banks are zero-based: bank 0, slot 4 shows as 1-05 and slot 9 as 1-10.
            controller.getState().clearSnapshots();
            controller.getState().setSnapshot (0, 4, { "Verse", "529DEC" });
            controller.getState().setSnapshot (0, 9, { "Chorus", "F45C51" });
            // Both clocks return now, so a time-out happens only when a test adds to it and calls
            // checkTimeouts.
            midi.getAnswers().clock = [this] { return now; };
            librarian.clock = [this] { return now; };
            librarian.addListener (&announced);
            // This is wired before the ports open, so the first list reply already reaches the
            // librarian.
            handler.librarian = &librarian;

            ports.plugIn (controller);
            ASSERT_TRUE (midi.openInputs());
            ASSERT_TRUE (midi.openOutputs());
            midi.requestSnapshotList();
            settle();
            ASSERT_TRUE (librarian.hasReadList());
            // This throws away SetUp's own list request, so each test's sent() sees only its own
            // requests.
            sent();
            announced.heard.clear();
        }

        void TearDown() override
        {
            librarian.removeListener (&announced);
            midi.closePorts();
            ports.unplug();
        }

        // Until the controller has answered everything and the answers are handled.
        void settle()
        {
            // Three rounds are run, so a request that one answer sets off is also answered and
            // handled before the test goes on.
            for (int i = 0; i < 3; ++i)
            {
                ASSERT_TRUE (controller.waitUntilIdle (5000));
                MessagePump::runFor (30);
            }
        }

        // The requests the controller received since the last call, by their two command bytes.
        juce::StringArray sent()
        {
            juce::StringArray requests;
            // Skips the maker identifier at the start of the SysEx data and formats the next two
            // bytes as spaced hex, such as "06 06".
            for (const auto& message : controller.getReceivedControlMessages())
                requests.add (juce::String::toHexString (message.getSysExData() + makerIdentifier.size(), 2));
            controller.clearReceived();
            return requests;
        }

        // The time limit of every request waiting for an answer passes.
        void timeLimitPasses()
        {
            // The first check comes one millisecond early and must fail nothing. The final
            // millisecond then makes every waiting request expire at once.
            now += SnapshotLibrarian::answerTimeoutMs - 1;
            librarian.checkTimeouts();
            EXPECT_FALSE (announced.heard.contains ("failed")) << "one millisecond early";
            now += 1;
            librarian.checkTimeouts();
        }

        // The session's part when the controller is unplugged: the ports close.
        void unplug()
        {
            // The ports close before the librarian checks, and no time passes. So any failure the
            // tests then see comes from the closed link, not from a time-out.
            ports.unplug();
            midi.closePorts();
            librarian.checkTimeouts();
        }

        // Looks only in bank 0 of the list the librarian shows. A move appears there before the
        // controller has answered.
        juce::String nameAt (int slot) const { return librarian.getList().find (0, slot).name; }
    };

    // The cases of one table, each on a fresh link; `before` sets up the controller's fault.
    template <typename Case>
    struct AnswerCases : public SnapshotCommands,
                         public ::testing::WithParamInterface<Case>
    {
        // Runs the case's fault setup on this fixture, if it has one, before the test acts, then
        // hands back the case.
        const Case& prepare()
        {
            const auto& c = this->GetParam();
            if (c.before)
                c.before (*this);
            return c;
        }
    };

    //==============================================================================
    // A swap of 1-05 and 1-10 and what becomes of it, by the controller's answer.
    struct ChangeCase
    {
        const char* id;
        // before sets the controller's faults before the move; answer lets the controller reply
        // and passes any time the case needs.
        std::function<void (SnapshotCommands&)> before, answer;
        // requests holds every request from the move on, and heard holds every announcement, both
        // in order.
        juce::StringArray requests, heard;
        const char* atTen;   // what the list shows at 1-10 at the end
        bool undoable;
    };

    // In every row the move is announced as changed and made at once, because the list shows the
    // swap before any answer. In "Unplugged" nothing follows the move, since the link is closed;
    // in the other failing rows one more request goes out after it.
    const ChangeCase changeCases[] = {
        { "Acknowledged", {}, [] (SnapshotCommands& t) { t.settle(); },
          { "06 06" }, { "changed", "made" }, "Verse", true },
        // The list that comes back after a failure is the controller's: the swap never happened.
        { "Refused", [] (SnapshotCommands& t) { t.fault ([] (auto& p) { p.snapshotChangesToRefuse = 1; }); },
          [] (SnapshotCommands& t) { t.settle(); },
          { "06 06", "02 05" }, { "changed", "made", "changed", "failed", "changed" }, "Chorus", false },
        { "Unanswered", [] (SnapshotCommands& t) { t.fault ([] (auto& p) { p.silent = true; }); },
          [] (SnapshotCommands& t) { t.settle(); t.timeLimitPasses(); },
          { "06 06", "02 05" }, { "changed", "made", "changed", "failed" }, "Chorus", false },
        // The controller made the swap but its Ack never came: the list read
        // after the time-out shows the swap, and no step is left to undo.
        { "AnswerLost", [] (SnapshotCommands& t) { t.fault ([] (auto& p) { p.answerFaults.push_back ({ ControllerFaultPlan::AnsweredBy::acknowledgement, 1,
                                                                                                          ControllerFaultPlan::AnswerFault::drop }); }); },
          [] (SnapshotCommands& t) { t.settle(); t.timeLimitPasses(); t.settle(); },
          { "06 06", "02 05" }, { "changed", "made", "changed", "failed", "changed" }, "Verse", false },
        { "Unplugged", [] (SnapshotCommands& t) { t.fault ([] (auto& p) { p.silent = true; }); },
          [] (SnapshotCommands& t) { t.unplug(); },
          { "06 06" }, { "changed", "made", "changed", "failed" }, "Chorus", false },
    };

    using SnapshotChangeAnswers = AnswerCases<ChangeCase>;

    TEST_P (SnapshotChangeAnswers, TheAnswerDecidesWhatTheListShows)
    {
        const auto& c = prepare();
        // Slot 4 of bank 0 goes to slot 9, which holds Chorus, so the list swaps the two names
        // straight away.
        librarian.move (0, 4, 0, 9);
        EXPECT_EQ (nameAt (9), "Verse") << "shown before the answer";
        EXPECT_TRUE (librarian.isWaitingForChange());
        c.answer (*this);

        EXPECT_EQ (sent(), c.requests);
        EXPECT_EQ (announced.heard, c.heard);
        EXPECT_EQ (nameAt (9), c.atTen);
        EXPECT_FALSE (librarian.isWaitingForAnswers());
        // Only a change the controller acknowledged leaves a step to undo.
        EXPECT_EQ (librarian.getHistory().canUndo(), c.undoable);
        // The last confirmed list, unlike the shown one, must agree with the controller after
        // every answer.
        EXPECT_EQ (librarian.getLastConfirmed().find (0, 9).name, c.atTen) << "what a backup would hold";
    }

    INSTANTIATE_TEST_SUITE_P (Answers, SnapshotChangeAnswers, ::testing::ValuesIn (changeCases),
                              [] (const ::testing::TestParamInfo<ChangeCase>& param) { return std::string (param.param.id); });

    // A bank selection is answered like a change but changes no snapshot:
    // alone, its lost answer puts nothing back; with a change behind it, the
    // silence ends both waits and the change fails once.
    TEST_F (SnapshotCommands, AnUnansweredBankSelectionFailsOnlyTheChangesBehindIt)
    {
        // A silent controller answers nothing, so every request has to time out.
        fault ([] (auto& p) { p.silent = true; });
        librarian.selectBank (2);
        settle();
        timeLimitPasses();
        // Only the bank request reaches the controller. Its time-out announces nothing, since no
        // snapshot was changed.
        EXPECT_EQ (sent(), juce::StringArray ({ "7e 04" }));
        EXPECT_TRUE (announced.heard.isEmpty()) << announced.heard.joinIntoString (", ");
        EXPECT_FALSE (librarian.isWaitingForAnswers());

        librarian.selectBank (3);
        // Slot 20 is empty, so this move puts Verse there. The single time-out ends the waits for
        // both the bank selection and the move, and the list shows Verse back at 1-05.
        librarian.move (0, 4, 0, 20);
        settle();
        timeLimitPasses();
        EXPECT_EQ (announced.heard, juce::StringArray ({ "changed", "made", "changed", "failed" }));
        EXPECT_EQ (nameAt (4), "Verse");
        EXPECT_FALSE (librarian.isWaitingForAnswers());
    }

    // Undo pressed before the change it reverses is answered goes out once that
    // answer is in, and not at all when the change is refused.
    TEST_F (SnapshotCommands, UndoWaitsForTheAnswerOfTheChangeItReverses)
    {
        // Answers come 200 ms late, so the undo is pressed while the move's answer is still out.
        fault ([] (auto& p) { p.answerDelayMs = 200; });
        librarian.move (0, 4, 0, 9);
        librarian.undo();
        // The undo is not applied to the list yet, because its request is held back until the move
        // is answered.
        EXPECT_EQ (nameAt (9), "Verse") << "the undo waits";
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! librarian.isWaitingForAnswers(); }));
        settle();

        // The undo's swap goes out only after the move's answer and one request after it. Both
        // swaps are announced as changed and made, and the controller ends where it began.
        EXPECT_EQ (sent(), juce::StringArray ({ "06 06", "02 7f", "06 06" }));
        EXPECT_EQ (announced.heard, juce::StringArray ({ "changed", "made", "changed", "made" }));
        EXPECT_EQ (nameAt (9), "Chorus");
        EXPECT_EQ (controller.getState().getSnapshot (0, 9)->name, "Chorus");
        EXPECT_TRUE (librarian.getHistory().canRedo());

        // Here the redo is refused. The undo queued behind it is dropped without being sent, and
        // the history ends with nothing to undo or redo.
        fault ([] (auto& p) { p.snapshotChangesToRefuse = 1; });
        librarian.redo();
        librarian.undo();
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! librarian.isWaitingForAnswers(); }));
        settle();
        EXPECT_EQ (sent(), juce::StringArray ({ "02 7f", "06 06", "02 05" })) << "no undo of a refused swap";
        EXPECT_EQ (controller.getState().getSnapshot (0, 9)->name, "Chorus");
        EXPECT_FALSE (librarian.getHistory().canUndo());
        EXPECT_FALSE (librarian.getHistory().canRedo());
    }

    //==============================================================================
    // Restoring a backup that holds only "A" at 1-02: one write, then two clears.
    struct RestoreCase
    {
        const char* id;
        std::function<void (SnapshotCommands&)> before, answer;
        juce::StringArray requests, heard;
        bool undoable;
    };

    // The plan writes A at 1-02, then clears 1-05 and 1-10, which the controller holds but the
    // backup lacks. In "RefusedAtTheSecondStep" the refusal of the clear at 1-05 is announced as
    // step 1/3 a second time, then the restore fails.
    const RestoreCase restoreCases[] = {
        { "EveryStepTaken", {}, [] (SnapshotCommands& t) { t.settle(); },
          { "04 06", "02 7f", "05 06", "02 7f", "05 06", "02 05" },
          { "changed", "restore started", "step 0/3", "step 1/3", "step 2/3", "step 3/3", "restore finished: set.qsn", "changed" }, true },
        { "RefusedAtTheSecondStep", [] (SnapshotCommands& t) { t.fault ([] (auto& p) { p.refusedSnapshotPlace = std::make_pair (0, 4); }); },
          [] (SnapshotCommands& t) { t.settle(); },
          { "04 06", "02 7f", "05 06", "02 05" },
          { "changed", "restore started", "step 0/3", "step 1/3", "step 1/3", "restore failed: set.qsn", "changed" }, false },
        { "Unanswered", [] (SnapshotCommands& t) { t.fault ([] (auto& p) { p.silent = true; }); },
          [] (SnapshotCommands& t)
          {
              t.settle();
              // A restore has its own limit, which is passed in a single jump rather than a
              // millisecond at a time.
              t.now += SnapshotRestore::answerTimeoutMs;
              t.librarian.checkTimeouts();
          },
          { "04 06", "02 05" }, { "changed", "restore started", "step 0/3", "restore failed: set.qsn" }, false },
        { "Cancelled", [] (SnapshotCommands& t) { t.fault ([] (auto& p) { p.answerDelayMs = 200; }); },
          [] (SnapshotCommands& t) { t.librarian.cancelRestore(); t.settle(); },
          { "04 06", "02 05" }, { "changed", "restore started", "step 0/3", "restore cancelled: set.qsn", "changed" }, false },
        { "Unplugged", [] (SnapshotCommands& t) { t.fault ([] (auto& p) { p.silent = true; }); },
          [] (SnapshotCommands& t) { t.unplug(); },
          { "04 06" }, { "changed", "restore started", "step 0/3", "step 0/3", "restore failed: set.qsn" }, false },
    };

    using SnapshotRestoreAnswers = AnswerCases<RestoreCase>;

    TEST_P (SnapshotRestoreAnswers, EachStepWaitsForItsAnswer)
    {
        const auto& c = prepare();
        // SnapshotRecord takes slot, bank, colour and name, so this is A at 1-02.
        const juce::Array<SnapshotRecord> backup { { 1, 0, "FFFFFF", "A" } };
        const auto steps = librarian.planRestore (backup);
        // Two clears plus one write give three steps.
        ASSERT_EQ (steps.size(), 3u);
        EXPECT_EQ (SnapshotRestore::countOf (steps, SnapshotRestore::Step::Kind::clear), 2);

        // restore starts sending at once, so the case's answer step decides how far it gets.
        librarian.restore (backup, "set.qsn");
        c.answer (*this);

        EXPECT_FALSE (librarian.isRestoring());
        EXPECT_EQ (sent(), c.requests);
        EXPECT_EQ (announced.heard, c.heard);
        // Only a restore whose every step was taken leaves an undoable step.
        EXPECT_EQ (librarian.getHistory().canUndo(), c.undoable);
    }

    INSTANTIATE_TEST_SUITE_P (Answers, SnapshotRestoreAnswers, ::testing::ValuesIn (restoreCases),
                              [] (const ::testing::TestParamInfo<RestoreCase>& param) { return std::string (param.param.id); });
}

namespace
{
    //==============================================================================
    // Restoring part of a backup. The controller holds Verse 1-05, Chorus 1-10
    // and Bridge 2-01; the backup keeps Verse, renames Chorus, adds at 1-20,
    // 2-02 and 3-01 and leaves 2-01 empty.
    struct PartCase
    {
        const char* id;
        SnapshotRestore::Places chosen;
        juce::StringArray requests;   // also the plan, step by step
        std::vector<std::pair<int, int>> backupPlaces;   // where the controller then holds the backup's record
    };

    // Builds every zero-based slot of one bank as a set of places.
    SnapshotRestore::Places wholeBank (int bank)
    {
        SnapshotRestore::Places places;
        for (int slot = 0; slot < SnapshotList::slotsPerBank; ++slot)
            places.insert ({ bank, slot });
        return places;
    }

    // merge moves each bank's places into one set, which covers the whole controller.
    SnapshotRestore::Places everyPlace()
    {
        SnapshotRestore::Places places;
        for (int bank = 0; bank < SnapshotList::numBanks; ++bank)
            places.merge (wholeBank (bank));
        return places;
    }

    // In each row, writes come before clears. FirstBank skips 1-05, which already matches, and
    // SecondBank clears 2-01 because the backup leaves it empty. When the chosen part has nothing
    // to change, only the final request is sent.
    const PartCase partCases[] = {
        { "FirstBank", wholeBank (0), { "write 1-10", "write 1-20", "02 05" }, { { 0, 4 }, { 0, 9 }, { 0, 19 } } },
        { "SecondBank", wholeBank (1), { "write 2-02", "clear 2-01", "02 05" }, { { 1, 0 }, { 1, 1 } } },
        { "TwoPlaces", { { 0, 9 }, { 1, 0 } }, { "write 1-10", "clear 2-01", "02 05" }, { { 0, 9 }, { 1, 0 } } },
        { "APlaceThatAlreadyMatches", { { 0, 4 } }, { "02 05" }, { { 0, 4 } } },
        { "AnEmptyPlaceLeftEmpty", { { 5, 5 } }, { "02 05" }, { { 5, 5 } } },
        { "Everything", everyPlace(), { "write 1-10", "write 1-20", "write 2-02", "write 3-01", "clear 2-01", "02 05" },
          { { 0, 4 }, { 0, 9 }, { 0, 19 }, { 1, 0 }, { 1, 1 }, { 2, 0 } } },
    };

    struct SnapshotPartRestore : public SnapshotCommands,
                                 public ::testing::WithParamInterface<PartCase>
    {
        // The backup keeps Verse at 1-05, renames 1-10 to Chorus 2, adds New at 1-20, Outro at
        // 2-02 and Far at 3-01, and has nothing at 2-01.
        const juce::Array<SnapshotRecord> backup { SnapshotRecord { 4, 0, "529DEC", "Verse" }, SnapshotRecord { 9, 0, "F45C51", "Chorus 2" },
                                                   SnapshotRecord { 19, 0, "FFFFFF", "New" }, SnapshotRecord { 1, 1, "00FF00", "Outro" },
                                                   SnapshotRecord { 0, 2, "0000FF", "Far" } };
        // Every place either list names.
        const std::vector<std::pair<int, int>> places { { 0, 4 }, { 0, 9 }, { 0, 19 }, { 1, 0 }, { 1, 1 }, { 2, 0 }, { 5, 5 } };

        void SetUp() override
        {
            // After the base SetUp, this adds Bridge at 2-01 and reads the list again, so the
            // librarian's list holds three snapshots. The requests of that read are then
            // discarded.
            SnapshotCommands::SetUp();
            controller.getState().setSnapshot (1, 0, { "Bridge", "FFFFFF" });
            midi.requestSnapshotList();
            settle();
            ReceivedRequests::takeSnapshotChanges (controller);
            announced.heard.clear();
        }

        juce::String onController (int bank, int slot) const
        {
            const auto held = controller.getState().getSnapshot (bank, slot);
            return held ? held->name : juce::String();
        }

        // Builds a throwaway list from the records, so the backup and the earlier list are looked
        // up by the same find rules.
        juce::String inList (const juce::Array<SnapshotRecord>& records, int bank, int slot) const
        {
            SnapshotList list;
            list.replace (records);
            return list.find (bank, slot).name;
        }

        // Formats each step as in "write 1-10", adding one to the zero-based bank and slot.
        static juce::StringArray describePlan (const std::vector<SnapshotRestore::Step>& steps)
        {
            juce::StringArray lines;
            for (const auto& step : steps)
                lines.add (juce::String (step.kind == SnapshotRestore::Step::Kind::write ? "write " : "clear ")
                           + juce::String::formatted ("%d-%02d", step.record.bankNumber + 1, step.record.slot + 1));
            return lines;
        }
    };

    TEST_P (SnapshotPartRestore, SendsOnlyWhatDiffersInTheChosenPart)
    {
        const auto& c = GetParam();
        // The records from before the restore, used to check that places outside the chosen part
        // keep what they held.
        const auto before = librarian.getList().getRecords();

        auto expectedPlan = c.requests;
        expectedPlan.removeString ("02 05");   // the list read afterwards is no step
        // Planning alone must give the same steps the restore then sends.
        EXPECT_EQ (describePlan (librarian.planRestore (backup, c.chosen)), expectedPlan);

        librarian.restore (backup, c.chosen, "set.qsn");
        settle();
        ASSERT_FALSE (librarian.isRestoring());
        EXPECT_EQ (ReceivedRequests::takeSnapshotChanges (controller), c.requests);
        EXPECT_TRUE (announced.heard.contains ("restore finished: set.qsn"));

        // The chosen places hold the backup's, every other one what it held.
        for (const auto& [bank, slot] : places)
        {
            const bool fromBackup = std::find (c.backupPlaces.begin(), c.backupPlaces.end(), std::make_pair (bank, slot))
                                    != c.backupPlaces.end();
            // A place outside backupPlaces must still hold what the list held before.
            const auto expected = inList (fromBackup ? backup : before, bank, slot);
            EXPECT_EQ (onController (bank, slot), expected) << bank << "-" << slot;
            // The librarian's list must agree with the controller at every place.
            EXPECT_EQ (librarian.getList().find (bank, slot).name, expected) << bank << "-" << slot;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Parts, SnapshotPartRestore, ::testing::ValuesIn (partCases),
                              [] (const ::testing::TestParamInfo<PartCase>& param) { return std::string (param.param.id); });

    TEST_F (SnapshotPartRestore, UndoPutsBackOnlyWhatTheRestoreChanged)
    {
        librarian.restore (backup, wholeBank (1), "set.qsn");
        settle();
        // The restore covered only the second bank, so it wrote Outro at 2-02 and cleared Bridge
        // from 2-01.
        ASSERT_EQ (ReceivedRequests::takeSnapshotChanges (controller), juce::StringArray ({ "write 2-02", "clear 2-01", "02 05" }));
        ASSERT_TRUE (librarian.getHistory().canUndo());

        librarian.undo();
        settle();
        // Undo reverses only those two steps, again writing before clearing: Bridge goes back to
        // 2-01, 2-02 is cleared, and 1-10 outside the bank stays Chorus.
        EXPECT_EQ (ReceivedRequests::takeSnapshotChanges (controller), juce::StringArray ({ "write 2-01", "clear 2-02", "02 05" }));
        EXPECT_EQ (onController (1, 0), "Bridge");
        EXPECT_EQ (onController (1, 1), "");
        EXPECT_EQ (onController (0, 9), "Chorus");
    }
}
