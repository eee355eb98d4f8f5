/*
 * Drives the Snapshots tab through opening a backup file in place of the controller's list,
 * editing it, saving it and leaving it, both with the virtual controller plugged in and without
 * it. The fixture writes a three-record backup, scripts the platform dialogs and reads back what
 * was asked through takeQuestions. A last test builds SnapshotFileFlow on its own, with dialogs
 * that re-enter while a question is open. Together the tests check that the view's writer, source
 * text and tiles change only when a file really opens, and that unsaved edits go only after a
 * Discard answer.
 */
#include "snapshots/SnapshotBackup.h"
#include "tests/support/DiskThatFills.h"
#include "tests/support/MainComponentRig.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ReceivedRequests.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace
{
    // The main component on its "Snapshots" tab in a headless window, with the
    // virtual controller plugged in or not, and a backup file to open.
    struct SnapshotFileFlowFixture : public ::testing::TestWithParam<bool>,
                                     protected MainComponentRig
    {
        juce::File file;

        // This is the test parameter: true plugs the virtual controller in before the tab is
        // shown.
        bool withController() const { return GetParam(); }

        void SetUp() override
        {
            start();
            file = folder.getChildFile ("Snapshots 2026-12-15.qsn");
            // The backup holds Intro and Verse A at slots 0 and 1 of the first bank, and Outro at
            // slot 3 of the third bank.
            ASSERT_TRUE (file.replaceWithText (R"([{"slot":0,"bankNumber":0,"name":"Intro","color":"FFFFFF"},
                                                  {"slot":1,"bankNumber":0,"name":"Verse A","color":"529DEC"},
                                                  {"slot":3,"bankNumber":2,"name":"Outro","color":"C44795"}])"));

            if (withController())
                plugIn();
            main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
            settle();
            if (withController())
            {
                // Only a plugged-in controller can have sent its list; when unplugged, nothing is
                // waited for.
                ASSERT_TRUE (main->getSession().getSnapshotLibrarian().hasReadList());
            }
            // Drops the requests made while reading the list, so later checks see only what the
            // tests themselves caused.
            ReceivedRequests::take (controller);
        }

        void TearDown() override { stop(); }
        void settle() { ASSERT_TRUE (MainComponentRig::settle()); }

        SnapshotView& view() { return main->getSnapshotView(); }
        const SnapshotBackupDocument& backup() { return main->getSnapshotBackup(); }
        // A file is on show when the backup document is the view's writer.
        bool showsFile() { return view().getWriter() == &backup(); }

        void click (juce::Button& button)
        {
            // A hidden button must not be clicked, or a check could pass or fail for the wrong
            // reason. settle then lets queued messages run before the test looks.
            ASSERT_TRUE (button.isShowing()) << button.getName();
            window->click (button);
            settle();
        }

        void openBackup (const juce::File& f)
        {
            // The scripted open dialog answers with the queued file. A chooser that is never shown
            // leaves its file queued for the next one.
            platform.dialogs.filesToOpen.push_back (f);
            click (view().getOpenBackupButton());
        }

        juce::StringArray tileNames()
        {
            juce::StringArray names;
            for (auto* tile : view().getTiles())
                names.add (juce::String (tile->getSlot()) + " " + tile->getSnapshotName());
            // Entries are "slot name" sorted as text, so "20 Intro" sorts after "1 Verse B". Only
            // the tiles the view shows are listed, which is why Outro in the third bank is absent.
            names.sort (false);
            return names;
        }

        // Returns every question asked so far and empties the list, so each check counts only the
        // questions of its own step.
        std::vector<ScriptedUserDialogs::Question> takeQuestions() { return std::exchange (platform.dialogs.asked, {}); }
    };

    // The file shown in place of the controller's snapshots, edited, saved and
    // left; the controller hears nothing of it.
    TEST_P (SnapshotFileFlowFixture, OpensEditsSavesAndGoesBackWithoutTouchingTheController)
    {
        // The controller's tiles are kept so they can be compared once the view goes back to the
        // controller.
        const auto controllerTiles = tileNames();
        EXPECT_EQ (view().getSourceText(), SnapshotView::controllerSourceText);
        EXPECT_TRUE (view().getBackUpButton().isVisible());

        openBackup (file);
        ASSERT_TRUE (showsFile());
        const auto questions = takeQuestions();
        // The only question is the open chooser, filtered to *.qsn files.
        ASSERT_EQ (questions.size(), 1u);
        EXPECT_EQ (questions[0].kind, "open");
        EXPECT_EQ (questions[0].text, "*.qsn");
        EXPECT_EQ (view().getSourceText(), "File: Snapshots 2026-12-15.qsn");
        EXPECT_EQ (tileNames(), juce::StringArray ({ "0 Intro", "1 Verse A" }));
        EXPECT_FALSE (view().getBackUpButton().isVisible()) << "Back up and Restore act on the controller";
        EXPECT_FALSE (view().getRestoreButton().isVisible());
        EXPECT_TRUE (view().getControllerButton().isShowing());
        EXPECT_FALSE (view().getSaveBackupButton().isEnabled()) << "nothing to save yet";

        // The grid's requests and the undo buttons act on the file's list.
        view().onMoveRequested (0, 0, 0, 20);
        // Together with the move of Intro from slot 0 to slot 20 just before it, this rename of
        // slot 1 lands on the file's list, as the tile names show.
        view().onSaveRequested ({ 1, 0, "03A598", "Verse B" });
        EXPECT_EQ (tileNames(), juce::StringArray ({ "1 Verse B", "20 Intro" }));
        // Undo takes back only the latest step, the rename. The move stays, so the list still
        // differs from the file and Save remains enabled.
        click (view().getUndoButtons().getUndoButton());
        EXPECT_EQ (tileNames(), juce::StringArray ({ "1 Verse A", "20 Intro" }));
        EXPECT_TRUE (view().getSaveBackupButton().isEnabled());

        // Saving writes back to the opened file without asking for a place.
        click (view().getSaveBackupButton());
        EXPECT_TRUE (takeQuestions().empty());
        EXPECT_EQ (view().getNoticeText(), "Saved Snapshots 2026-12-15.qsn.");
        EXPECT_FALSE (view().getSaveBackupButton().isEnabled());
        juce::Array<SnapshotRecord> saved;
        ASSERT_TRUE (SnapshotBackup::read (file, saved).wasOk());
        SnapshotList savedList;
        savedList.replace (saved);
        // All three records are written, Outro included although its bank is not shown, with Intro
        // now at slot 20 and slot 0 empty.
        EXPECT_EQ (savedList.getRecords().size(), 3);
        ASSERT_NE (savedList.findInList (0, 20), nullptr);
        EXPECT_EQ (savedList.findInList (0, 20)->name, "Intro");
        EXPECT_EQ (savedList.findInList (0, 0), nullptr);

        // Leaving asks nothing, because the save cleared the unsaved state.
        click (view().getControllerButton());
        EXPECT_TRUE (takeQuestions().empty()) << "nothing unsaved";
        EXPECT_FALSE (showsFile());
        EXPECT_EQ (view().getSourceText(), SnapshotView::controllerSourceText);
        EXPECT_EQ (tileNames(), controllerTiles);
        EXPECT_TRUE (view().getBackUpButton().isShowing());
        EXPECT_FALSE (view().getSaveBackupButton().isVisible());

        // Only a plugged-in controller can have received anything. Neither its requests nor its
        // list show any of the file's edits.
        if (withController())
        {
            EXPECT_TRUE (ReceivedRequests::take (controller).isEmpty());
            EXPECT_EQ (main->getSession().getSnapshotList().findInList (0, 20), nullptr) << "the controller's list is its own";
        }
    }

    // A refused file is named with the reason, and whatever was shown stays,
    // a file's unsaved edit with it.
    TEST_P (SnapshotFileFlowFixture, ARefusedFileSaysWhyAndChangesNothing)
    {
        // Each case gives a file name, its content (or null for an oversized file), and words the
        // refusal message must contain.
        struct Case { const char* fileName; const char* content; const char* reason; };
        const Case cases[] = {
            { "preset.qpr", R"({"name":"Live","controls":[]})", "not a list of snapshots" },
            { "bad.qsn", R"([{"slot":40,"bankNumber":0,"name":"A","color":""}])", "place the controller does not have" },
            { "huge.qsn", nullptr, "too large" },
        };

        // The refusals are tried first over the controller's list, then over an opened file with
        // an unsaved move from slot 0 to slot 5.
        for (const bool fileShown : { false, true })
        {
            if (fileShown)
            {
                openBackup (file);
                view().onMoveRequested (0, 0, 0, 5);
            }
            // Records what is on show before the refusals; each refusal must leave all of it
            // unchanged.
            const auto source = view().getSourceText();
            const auto tiles = tileNames();
            const auto* writer = view().getWriter();
            // Drops the questions from opening the good file, so each case counts only its own.
            takeQuestions();

            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.fileName) + (fileShown ? " over a file" : " over the controller"));
                const auto bad = folder.getChildFile (c.fileName);
                // Null content writes maxFileBytes spaces followed by "[]". That is two bytes over
                // the limit while still being a valid empty array, so only the size can refuse it.
                if (c.content != nullptr)
                    ASSERT_TRUE (bad.replaceWithText (c.content));
                else
                    ASSERT_TRUE (bad.replaceWithText (juce::String::repeatedString (" ", (int) SnapshotBackup::maxFileBytes) + "[]"));

                // Over unsaved edits the user is asked first, and discards them for the new file.
                if (fileShown)
                    platform.dialogs.confirmations.push_back (true);
                // With a file shown the user is asked first and answers Discard, giving three
                // questions: ask, open and message. Over the controller there are only open and
                // message.
                openBackup (bad);
                const auto messages = platform.dialogs.messages();
                const auto questions = takeQuestions();
                ASSERT_EQ (questions.size(), fileShown ? 3u : 2u);
                EXPECT_EQ (questions[0].kind, fileShown ? "ask" : "open");
                ASSERT_EQ (messages.size(), 1);
                EXPECT_TRUE (messages[0].startsWith (juce::String (c.fileName) + " cannot be opened.")) << messages[0];
                EXPECT_TRUE (messages[0].contains (c.reason)) << messages[0];
                EXPECT_EQ (view().getSourceText(), source);
                EXPECT_EQ (view().getWriter(), writer);
                EXPECT_EQ (tileNames(), tiles);
                // The file's edits survive even though Discard was answered, because the new file
                // never opened. Over the controller, no backup was edited at all.
                EXPECT_EQ (backup().hasUnsavedChanges(), fileShown) << "edits are dropped only for a file that opens";
            }
        }

        if (withController())
        {
            EXPECT_TRUE (ReceivedRequests::take (controller).isEmpty());
        }
    }

    // Unsaved edits are never dropped without a question: leaving the file,
    // opening another, quitting. "Keep editing" changes nothing; "Discard" goes on.
    TEST_P (SnapshotFileFlowFixture, AsksBeforeUnsavedEditsGo)
    {
        // A second valid backup, with Solo at slot 9, opened by the second case.
        const auto other = folder.getChildFile ("other.qsn");
        ASSERT_TRUE (other.replaceWithText (R"([{"slot":9,"bankNumber":0,"name":"Solo","color":""}])"));

        struct Case
        {
            const char* name;
            const char* title;
            std::function<void (SnapshotFileFlowFixture&)> act;
            juce::String sourceAfterDiscard;
            bool quits;
        };
        // Each case gives the title its question must carry, the source text after Discard, and
        // whether it is a quit. Quitting leaves the file shown, because mayQuit only returns the
        // answer.
        const Case cases[] = {
            { "back to the controller", "Back to controller", [] (SnapshotFileFlowFixture& f) { f.click (f.view().getControllerButton()); },
              SnapshotView::controllerSourceText, false },
            { "opening another backup", "Open backup", [&] (SnapshotFileFlowFixture& f) { f.openBackup (other); }, "File: other.qsn", false },
            { "quitting", "Quit", [] (SnapshotFileFlowFixture&) {}, "File: Snapshots 2026-12-15.qsn", true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Answers a case left unasked (a chooser after "Keep editing") go with it.
            platform.dialogs.filesToOpen.clear();
            platform.dialogs.confirmations.clear();
            openBackup (file);
            ASSERT_TRUE (showsFile());

            // Without edits, nothing is asked.
            EXPECT_TRUE (main->mayQuit());
            // Clears the open chooser's question so it is not counted below.
            takeQuestions();

            // Removing Verse A from slot 1 is the unsaved edit that every question below is about.
            view().onRemoveRequested (0, 1);
            const auto edited = tileNames();
            for (const bool discard : { false, true })
            {
                platform.dialogs.confirmations.push_back (discard);
                // For quitting, the result is mayQuit's answer. Other actions run for their effect
                // and count as no quit through the comma operator.
                const auto quit = c.quits ? main->mayQuit() : (c.act (*this), false);
                const auto questions = takeQuestions();
                ASSERT_GE (questions.size(), 1u);
                EXPECT_EQ (questions[0].kind, "ask");
                EXPECT_EQ (questions[0].title, c.title);
                EXPECT_TRUE (questions[0].text.startsWith ("Snapshots 2026-12-15.qsn has changes that are not saved.")) << questions[0].text;
                EXPECT_EQ (questions[0].buttons, juce::StringArray ({ "Discard", "Keep editing" }));
                // Only a quit answered with Discard may go ahead.
                EXPECT_EQ (quit, c.quits && discard);

                // Keep editing must leave the file, its edited tiles and its unsaved state as they
                // were, and must ask nothing further, not even the open chooser.
                if (! discard)
                {
                    EXPECT_EQ (questions.size(), 1u) << "nothing more is asked";
                    EXPECT_EQ (view().getSourceText(), "File: Snapshots 2026-12-15.qsn");
                    EXPECT_EQ (tileNames(), edited);
                    EXPECT_TRUE (backup().hasUnsavedChanges());
                }
                else
                {
                    EXPECT_EQ (view().getSourceText(), c.sourceAfterDiscard);
                }
            }
            // Discarding never writes: the file on disk still holds Verse A, whose removal was
            // never saved.
            EXPECT_EQ (file.loadFileAsString().contains ("Verse A"), true) << "the file keeps what was not saved";

            // The next case starts from the controller.
            if (showsFile())
            {
                // Answers Discard in case leaving asks. A confirmation left unused is cleared at
                // the start of the next case.
                platform.dialogs.confirmations.push_back (true);
                click (view().getControllerButton());
            }
            takeQuestions();
        }
    }

    // A save that fails says where and why, and the edits stay to be saved again.
    TEST_P (SnapshotFileFlowFixture, AFailedSaveSaysWhyAndKeepsTheEdits)
    {
        openBackup (file);
        const auto before = file.loadFileAsString();
        // Moves Outro from slot 3 to slot 4 of the third bank, so there is something to save.
        view().onMoveRequested (2, 3, 2, 4);
        takeQuestions();

        {
            // The disk stays full only while this object lives. The save inside the block fails,
            // and the one after it can succeed.
            const DiskThatFills disk (4);
            click (view().getSaveBackupButton());
        }
        const auto messages = platform.dialogs.messages();
        ASSERT_EQ (messages.size(), 1);
        EXPECT_TRUE (messages[0].startsWith ("The backup could not be saved to " + file.getFullPathName())) << messages[0];
        EXPECT_TRUE (messages[0].contains ("disk may be full")) << messages[0];
        // The failed save left the file exactly as it was read before.
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_TRUE (view().getSaveBackupButton().isEnabled());
        EXPECT_TRUE (backup().hasUnsavedChanges());

        // Messages are among the asked questions, so this empties the failure's message too; the
        // check after the retry then sees only what the retry asked.
        takeQuestions();
        click (view().getSaveBackupButton());
        EXPECT_TRUE (platform.dialogs.messages().isEmpty());
        EXPECT_FALSE (backup().hasUnsavedChanges());
    }

    // Answers like ScriptedUserDialogs, but runs a step of the test while the
    // question is open, as a close request arriving in its modal loop would.
    struct ReenteredDialogs : public ScriptedUserDialogs
    {
        // A step to run once inside the next ask, before that ask is answered.
        std::function<void()> whileAsking;

        bool ask (const juce::String& title, const juce::String& text, const juce::String& acceptText, const juce::String& declineText) override
        {
            // std::exchange empties whileAsking before the step runs, so an ask made from within
            // the step does not run the step again.
            if (auto step = std::exchange (whileAsking, {}))
                step();
            // The scripted answer is taken only after the step, as a modal loop would answer only
            // after handling the close request.
            return ScriptedUserDialogs::ask (title, text, acceptText, declineText);
        }
    };

    // A second close request while the Quit question is open asks nothing and
    // quits nothing; the first one's answer still counts.
    TEST (SnapshotFileFlow, ASecondCloseRequestWhileAskedChangesNothing)
    {
        juce::TemporaryFile file (".qsn");
        ASSERT_TRUE (file.getFile().replaceWithText (R"([{"slot":0,"bankNumber":0,"name":"Intro","color":""}])"));
        SnapshotBackupDocument document, controllerStandIn;
        SnapshotList none;
        SnapshotView view (none);
        ReenteredDialogs dialogs;
        // The flow is built directly from two documents, a view over an empty list, and the
        // re-entering dialogs.
        SnapshotFileFlow flow (document, controllerStandIn, view, dialogs);
        dialogs.filesToOpen.push_back (file.getFile());
        flow.openBackup();
        ASSERT_EQ (view.getWriter(), &document);
        // Removing Intro from slot 0 leaves the opened document with an unsaved edit, so mayQuit
        // has to ask.
        document.remove (0, 0);

        for (const bool discard : { false, true })
        {
            SCOPED_TRACE (discard ? "discarded" : "kept");
            dialogs.asked.clear();
            std::optional<bool> inner;
            // The nested mayQuit runs while the outer call's question is still open.
            dialogs.whileAsking = [&] { inner = flow.mayQuit(); };
            dialogs.confirmations.push_back (discard);
            // The outer call returns the queued answer: false for Keep editing, true for Discard.
            // After the false round the edit remains, so the second round asks again.
            EXPECT_EQ (flow.mayQuit(), discard);
            // The nested call returned false and added no question of its own, so exactly one
            // question was asked.
            EXPECT_EQ (inner, std::optional<bool> (false));
            EXPECT_EQ (dialogs.asked.size(), 1u);
        }
    }

    // Each fixture test runs twice, named Unplugged and WithController after the parameter.
    INSTANTIATE_TEST_SUITE_P (ControllerPluggedIn, SnapshotFileFlowFixture, ::testing::Values (false, true),
                              [] (const auto& testParam) { return testParam.param ? "WithController" : "Unplugged"; });
}
