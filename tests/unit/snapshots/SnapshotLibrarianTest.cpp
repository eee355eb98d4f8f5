#include "snapshots/SnapshotBackup.h"
#include "tests/support/JucePrinters.h"
#include "tests/support/MainComponentRig.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ReceivedRequests.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
    // The main component against the virtual controller, on the "Snapshots" tab,
    // in a headless window so tiles and buttons get real pointer events.
    struct SnapshotLibrarianFixture : public ::testing::Test,
                                      protected MainComponentRig
    {
        juce::uint32 now = 1000;

        void SetUp() override
        {
            controller.getState().clearSnapshots();
            controller.getState().setSnapshot (0, 4, { "Verse", "529DEC" });
            controller.getState().setSnapshot (0, 9, { "Chorus", "F45C51" });
            controller.getState().setSnapshot (0, 20, { "Bridge", "03A598" });
            controller.getState().setSnapshot (2, 0, { "Other bank", "FFFFFF" });

            start();
            librarian().clock = [this] { return now; };
            main->getSession().getMidi().getAnswers().clock = [this] { return now; };
            MessagePump::runFor (20);

            plugIn();
            main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
            settle();
            ASSERT_TRUE (librarian().hasReadList());
            takeRequests();
        }

        void TearDown() override { stop(); }

        SnapshotLibrarian& librarian() { return main->getSession().getSnapshotLibrarian(); }

        // The controller's misbehaviour, each from a plan of its own; setFaults ({}) ends it.
        void faults (const std::function<void (ControllerFaultPlan&)>& plan)
        {
            ControllerFaultPlan planned;
            plan (planned);
            controller.setFaults (planned);
        }
        void refuseNextChange()        { faults ([] (auto& p) { p.snapshotChangesToRefuse = 1; }); }
        void loseNextAcknowledgement() { faults ([] (auto& p) { p.answerFaults.push_back ({ ControllerFaultPlan::AnsweredBy::acknowledgement, 1,
                                                                                             ControllerFaultPlan::AnswerFault::drop }); }); }
        void answerAfter (int ms)      { faults ([ms] (auto& p) { p.answerDelayMs = ms; }); }
        void silence()                 { faults ([] (auto& p) { p.silent = true; }); }
        SnapshotView& view() { return main->getSnapshotView(); }

        // The progress window over the main component while a restore runs.
        SnapshotRestoreProgress* restoreProgress()
        {
            for (auto* child : main->getChildren())
                if (auto* progress = dynamic_cast<SnapshotRestoreProgress*> (child))
                    return progress;
            return nullptr;
        }

        void settle() { ASSERT_TRUE (MainComponentRig::settle()); }

        juce::StringArray takeRequests() { return ReceivedRequests::take (controller); }

        juce::Point<int> centreOfCell (int index) { return window->centreOf (view().getCell (index)); }

        void drag (int fromSlot, int toSlot)
        {
            auto* tile = view().findTile (fromSlot);
            ASSERT_NE (tile, nullptr) << fromSlot;
            const auto from = window->centreOf (*tile);
            const auto to = centreOfCell (toSlot);
            window->press (from);
            for (int step = 1; step <= 10; ++step)
                window->dragTo (from + (to - from) * step / 10);
            window->release (to);
        }

        void open (int slot)
        {
            auto* tile = view().findTile (slot);
            ASSERT_NE (tile, nullptr) << slot;
            window->click (*tile);
            ASSERT_TRUE (view().detail.isVisible());
        }

        // Types over the editor's name and saves; the editor must be open.
        void typeNameAndSave (const juce::String& name)
        {
            window->click (view().detail.getNameInput());
            window->pressKey (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
            window->typeText (name);
            window->click (view().detail.getSaveButton());
        }

        juce::String tileName (int slot)
        {
            auto* tile = view().findTile (slot);
            return tile != nullptr ? tile->getSnapshotName() : juce::String ("<none>");
        }

        std::vector<std::optional<StoredSnapshot>> store()
        {
            std::vector<std::optional<StoredSnapshot>> contents;
            for (int bank = 0; bank < 12; ++bank)
                for (int slot = 0; slot < 36; ++slot)
                    contents.push_back (controller.getState().getSnapshot (bank, slot));
            return contents;
        }
    };

    TEST_F (SnapshotLibrarianFixture, AnAcknowledgedMoveAsksForNothingMore)
    {
        drag (4, 9);
        settle();
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "06 06" }));
        EXPECT_EQ (controller.getState().getSnapshot (0, 9), std::optional<StoredSnapshot> ({ "Verse", "529DEC" }));
        EXPECT_EQ (controller.getState().getSnapshot (0, 4), std::optional<StoredSnapshot> ({ "Chorus", "F45C51" }));
        EXPECT_EQ (tileName (9), "Verse");
        EXPECT_FALSE (librarian().isWaitingForAnswers());
        now += 5000;
        librarian().checkTimeouts();
        EXPECT_TRUE (takeRequests().isEmpty());
        EXPECT_EQ (view().getNoticeText(), "");
    }

    TEST_F (SnapshotLibrarianFixture, ARefusedOrUnansweredChangeShowsTheControllersSnapshotsAgain)
    {
        for (const bool silent : { false, true })
        {
            if (silent)
                silence();
            else
                refuseNextChange();

            drag (4, 9);
            EXPECT_EQ (tileName (9), "Verse") << "shown at once, before the answer";
            settle();

            if (silent)
            {
                now += SnapshotLibrarian::answerTimeoutMs - 1;
                librarian().checkTimeouts();
                EXPECT_EQ (view().getNoticeText(), "") << "not yet overdue";
                now += 1;
                librarian().checkTimeouts();
            }

            // The second time the move before it is still open: a marker goes first.
            EXPECT_EQ (takeRequests(), silent ? juce::StringArray ({ "02 7f", "06 06", "02 05" })
                                              : juce::StringArray ({ "06 06", "02 05" })) << silent;
            EXPECT_EQ (view().getNoticeText(), "The controller did not take the change; showing its snapshots again.");
            EXPECT_EQ (tileName (4), "Verse") << silent;
            EXPECT_EQ (tileName (9), "Chorus") << silent;
            EXPECT_EQ (controller.getState().getSnapshot (0, 4), std::optional<StoredSnapshot> ({ "Verse", "529DEC" }));

            controller.setFaults ({});
            // The next change clears the notice.
            drag (20, 30);
            settle();
            EXPECT_EQ (view().getNoticeText(), "");
            drag (30, 20);
            settle();
            takeRequests();
        }
    }

    TEST_F (SnapshotLibrarianFixture, AListThatLeftBeforeAMoveIsReadAgainAfterItsAnswer)
    {
        // The list request leaves first; the move follows before the list is back.
        answerAfter (300);
        main->getTabs().setCurrentTabIndex (MainComponent::logsTab);
        main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
        MessagePump::runFor (20);
        drag (4, 9);

        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! librarian().isWaitingForAnswers(); }));
        ASSERT_TRUE (MessagePump::runUntil ([this] { return controller.getReceivedControlMessages().size() == 4; }));
        // The second read went out on the move's answer, which came after the
        // first list: that list, from before the move, is on screen now.
        EXPECT_EQ (tileName (4), "Verse");
        ASSERT_TRUE (MessagePump::runUntil ([this] { return tileName (9) == "Verse" && tileName (4) == "Chorus"; }))
            << "only the second read shows the move";
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 05", "02 7f", "06 06", "02 05" }));
        EXPECT_EQ (tileName (9), "Verse") << "the grid ends on what the controller holds";
        EXPECT_EQ (tileName (4), "Chorus");
        EXPECT_EQ (view().getNoticeText(), "");
    }

    TEST_F (SnapshotLibrarianFixture, SaveAndRemoveEachReachTheControllerOnce)
    {
        open (4);
        window->click (view().detail.getNameInput());
        window->pressKey (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
        window->typeText ("Renamed");
        window->click (view().detail.getColourPicker().getSwatch (5));
        window->click (view().detail.getSaveButton());
        open (9);
        window->click (view().detail.getRemoveButton());
        // Both before the change messages are delivered.
        settle();

        EXPECT_EQ (takeRequests(), juce::StringArray ({ "04 06", "02 7f", "05 06" }));
        EXPECT_EQ (controller.getState().getSnapshot (0, 4), std::optional<StoredSnapshot> ({ "Renamed", "C44795" }));
        EXPECT_FALSE (controller.getState().getSnapshot (0, 9).has_value());
        EXPECT_EQ (tileName (4), "Renamed");
        EXPECT_EQ (tileName (9), "<none>");
    }

    TEST_F (SnapshotLibrarianFixture, TheUpdateCarriesTheSnapshotText)
    {
        // Saved unchanged: nothing to ask for, and no step to undo.
        open (20);
        window->click (view().detail.getSaveButton());
        settle();
        EXPECT_TRUE (controller.getReceivedControlMessages().isEmpty());
        EXPECT_FALSE (librarian().getHistory().canUndo());

        open (20);
        typeNameAndSave ("Bridge 2");
        settle();
        const auto sent = controller.getReceivedControlMessages();
        ASSERT_EQ (sent.size(), 1);
        const auto& message = sent.getReference (0);
        const auto* data = message.getSysExData();
        EXPECT_EQ (data[5], 0);
        EXPECT_EQ (data[6], 20);
        EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 7), message.getSysExDataSize() - 7),
                   "{\r\n  \"slot\": 20,\r\n  \"name\": \"Bridge 2\",\r\n  \"bankNumber\": 0,\r\n  \"color\": \"03A598\"\r\n}");
    }

    TEST_F (SnapshotLibrarianFixture, FrontPanelNoticesCloseTheEditor)
    {
        open (4);
        ASSERT_TRUE (controller.frontPanelStoreSnapshot (0, 30, { "Captured", "F49500" }));
        settle();
        EXPECT_FALSE (view().detail.isVisible());
        EXPECT_EQ (tileName (30), "Captured");

        open (4);
        ASSERT_TRUE (controller.frontPanelSelectBank (2));
        settle();
        EXPECT_FALSE (view().detail.isVisible());
        EXPECT_EQ (view().getCurrentBank(), 2);
        EXPECT_EQ (tileName (0), "Other bank");
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 05" })) << "the controller's own bank is not selected back";
    }

    // Banks the controller announces are shown, never sent back as a selection
    // (a late echo would move the controller to an older bank); the user's own
    // choice is sent once.
    TEST_F (SnapshotLibrarianFixture, TheControllersBankIsShownAndNeverSelectedBack)
    {
        for (const auto bank : { 2, 6, 1 })
            controller.sendBankNotice (bank);
        settle();
        MessagePump::runFor (50);
        EXPECT_EQ (view().getCurrentBank(), 1);
        EXPECT_EQ (view().getBankList().getText(), "Bank 2");
        EXPECT_EQ (controller.getState().getSelectedBank(), 0) << "the controller was not moved";
        EXPECT_TRUE (takeRequests().isEmpty());

        view().getBankList().setSelectedId (5, juce::sendNotificationSync);
        settle();
        EXPECT_EQ (view().getCurrentBank(), 4);
        EXPECT_EQ (controller.getState().getSelectedBank(), 4);
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "7e 04" }));
    }

    TEST_F (SnapshotLibrarianFixture, BackupThenRestoreBringsTheSnapshotsBack)
    {
        const auto before = store();
        const auto file = folder.getChildFile ("mine.qsn");
        platform.dialogs.filesToSave.push_back (folder.getChildFile ("mine"));
        window->click (view().getBackUpButton());
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (view().getNoticeText(), "Backed up 4 snapshots to mine.qsn.");

        // Change things: a swap, a rename, a removal, a new capture.
        drag (4, 9);
        open (20);
        window->click (view().detail.getRemoveButton());
        settle();
        ASSERT_TRUE (controller.frontPanelStoreSnapshot (0, 31, { "Captured", "F49500" }));
        settle();
        ASSERT_NE (store(), before);
        takeRequests();

        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (true);
        window->click (view().getRestoreButton());
        ASSERT_EQ (platform.dialogs.asked.back().kind, "confirm");
        EXPECT_EQ (platform.dialogs.asked.back().text,
                   "Restoring mine.qsn writes 4 snapshots and clears 1 slot on the controller. Continue?");
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! librarian().isRestoring(); }));
        settle();

        EXPECT_EQ (store(), before);
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "04 06", "02 7f", "04 06", "02 7f", "04 06", "02 7f", "04 06", "02 7f",
                                                        "05 06", "02 05" }));
        EXPECT_EQ (tileName (4), "Verse");
        EXPECT_EQ (tileName (9), "Chorus");
        EXPECT_EQ (tileName (20), "Bridge");
        EXPECT_EQ (tileName (31), "<none>");
        EXPECT_TRUE (view().getNoticeText().startsWith ("Restored mine.qsn")) << view().getNoticeText();
        EXPECT_TRUE (platform.dialogs.messages().isEmpty());
    }

    TEST_F (SnapshotLibrarianFixture, ARefusedRestoreStopsAtTheFailingSnapshot)
    {
        const auto file = folder.getChildFile ("set.qsn");
        ASSERT_TRUE (file.replaceWithText (R"([
            {"slot":1,"bankNumber":0,"name":"A","color":"FFFFFF"},
            {"slot":2,"bankNumber":0,"name":"B","color":"FFFFFF"},
            {"slot":3,"bankNumber":0,"name":"C","color":"FFFFFF"}])"));
        faults ([] (auto& p) { p.refusedSnapshotPlace = { 0, 2 }; });

        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (true);
        window->click (view().getRestoreButton());
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! librarian().isRestoring(); }));
        settle();

        EXPECT_EQ (takeRequests(), juce::StringArray ({ "04 06", "02 7f", "04 06", "02 05" })) << "nothing after the refusal";
        EXPECT_EQ (controller.getState().getSnapshot (0, 1), std::optional<StoredSnapshot> ({ "A", "FFFFFF" }));
        EXPECT_FALSE (controller.getState().getSnapshot (0, 2).has_value());
        EXPECT_FALSE (controller.getState().getSnapshot (0, 3).has_value());
        EXPECT_EQ (platform.dialogs.messages(),
                   juce::StringArray ({ "The restore stopped. Writing snapshot 1-03 \"B\" failed: the controller refused it. "
                                        "1 of 7 changes were made." }));
        EXPECT_EQ (tileName (1), "A") << "the re-read list is shown";
        EXPECT_EQ (tileName (4), "Verse") << "the clears after the failure were never sent";
    }

    TEST_F (SnapshotLibrarianFixture, AnUnansweredRestoreStopsAndCancelStopsToo)
    {
        const auto file = folder.getChildFile ("set.qsn");
        ASSERT_TRUE (file.replaceWithText (R"([{"slot":1,"bankNumber":0,"name":"A","color":"FFFFFF"}])"));

        silence();
        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (true);
        window->click (view().getRestoreButton());
        ASSERT_TRUE (librarian().isRestoring());
        ASSERT_NE (restoreProgress(), nullptr);
        EXPECT_TRUE (restoreProgress()->isCurrentlyModal());
        now += SnapshotRestore::answerTimeoutMs;
        librarian().checkTimeouts();
        EXPECT_FALSE (librarian().isRestoring());
        EXPECT_EQ (platform.dialogs.messages()[0],
                   "The restore stopped. Writing snapshot 1-02 \"A\" failed: the controller did not answer. 0 of 5 changes were made.");
        settle();   // the list read after it, dropped too
        controller.setFaults ({});
        settle();
        takeRequests();

        // Slow answers: cancel from the progress window after the first request.
        answerAfter (300);
        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (true);
        window->click (view().getRestoreButton());
        ASSERT_TRUE (librarian().isRestoring());
        window->click (restoreProgress()->getCancelButton());
        EXPECT_FALSE (librarian().isRestoring());
        EXPECT_EQ (platform.dialogs.messages()[1], "The restore was cancelled after 0 of 5 changes.");
        settle();
        MessagePump::runFor (400);
        // The first restore's step is still open (the silent controller dropped it): a marker goes first.
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 7f", "04 06", "02 05" }));
    }

    // Undo pressed before the change it reverses is answered waits for that
    // answer: a refused swap is never swapped back (which would leave the
    // controller swapped, the state the user undid), a lost answer sends no
    // undo either, and a taken one is undone once its Ack is in.
    TEST_F (SnapshotLibrarianFixture, UndoWaitsForTheAnswerOfTheChangeItReverses)
    {
        struct Case { const char* name; std::function<void()> fault; const char* notice; juce::StringArray requests; bool swapped; };
        const Case cases[] = {
            { "refused", [this] { refuseNextChange(); }, SnapshotView::failedChangeNotice,
              { "06 06", "02 05" }, false },
            { "answer lost", [this] { loseNextAcknowledgement(); },
              SnapshotView::failedChangeNotice, { "06 06", "02 05" }, true },
            { "taken", [] {}, "", { "06 06", "02 7f", "06 06" }, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            c.fault();
            drag (4, 9);
            ASSERT_TRUE (window->pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z')));
            settle();
            if (librarian().isWaitingForAnswers())
            {
                now += SnapshotLibrarian::answerTimeoutMs;
                librarian().checkTimeouts();
                settle();
            }

            EXPECT_EQ (takeRequests(), c.requests);
            EXPECT_EQ (view().getNoticeText(), c.notice);
            EXPECT_EQ (controller.getState().getSnapshot (0, 9)->name, c.swapped ? "Verse" : "Chorus");
            EXPECT_EQ (tileName (9), controller.getState().getSnapshot (0, 9)->name) << "the grid shows the controller's store";
            EXPECT_EQ (tileName (4), controller.getState().getSnapshot (0, 4)->name);
            EXPECT_FALSE (librarian().getHistory().canUndo());
            EXPECT_EQ (librarian().getHistory().canRedo(), juce::String (c.name) == "taken");

            // Back as before for the next case.
            if (c.swapped)
            {
                controller.frontPanelStoreSnapshot (0, 4, { "Verse", "529DEC" });
                controller.frontPanelStoreSnapshot (0, 9, { "Chorus", "F45C51" });
            }
            controller.setFaults ({});
            settle();
            takeRequests();
        }
    }

    // An upload and snapshot changes wait for their answers at the same time;
    // the controller answers in the order it was asked, and each answer reaches
    // the request it belongs to: the preset is refused and the change taken.
    TEST_F (SnapshotLibrarianFixture, UploadsAndSnapshotChangesEachTakeTheirOwnAnswer)
    {
        main->getPresetTransfers().showUploadWindow = false;
        const auto file = folder.getChildFile ("refused.qpr");
        ASSERT_TRUE (file.replaceWithText ("{\"name\":\"Refused\"}"));

        const auto upload = [this, file]
        {
            platform.dialogs.filesToOpen.push_back (file);
            main->loadPreset();
            ASSERT_TRUE (main->getPresetTransfers().isUploading());
        };

        struct Case { const char* name; bool uploadFirst; std::function<void()> change; juce::StringArray requests; };
        const Case cases[] = {
            // A marker goes before each request sent while another is open.
            { "a move, then the upload", false, [this] { drag (4, 9); }, { "06 06", "02 7f", "01 01" } },
            { "the upload, then a move: a Nack for the first of two waiters", true, [this] { drag (4, 9); },
              { "02 7f", "01 01", "02 7e", "06 06" } },
            { "a bank selection, then the upload", false, [this] { librarian().selectBank (2); }, { "02 7f", "7e 04", "02 7e", "01 01" } },
        };

        const auto refusingUploads = [] (int delayMs)
        {
            return [delayMs] (ControllerFaultPlan& p)
            {
                p.answerDelayMs = delayMs;
                p.uploadHandling = ControllerFaultPlan::UploadHandling::refuseAll;
            };
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            faults (refusingUploads (300));
            platform.dialogs.asked.clear();
            const auto presetBefore = controller.getState().getPresetName();

            if (c.uploadFirst)
                upload();
            c.change();
            if (! c.uploadFirst)
                upload();

            ASSERT_TRUE (MessagePump::runUntil ([this] { return ! main->getPresetTransfers().isUploading()
                                                                && ! librarian().isWaitingForAnswers(); }, 10000));
            settle();

            EXPECT_EQ (takeRequests().joinIntoString (", "), c.requests.joinIntoString (", "))
                << "nothing asked back for an upload the controller refused";
            EXPECT_EQ (platform.dialogs.messages().joinIntoString (", "), "The controller refused the preset refused.qpr.");
            EXPECT_EQ (view().getNoticeText(), "") << "the change was taken";
            EXPECT_EQ (controller.getState().getPresetName(), presetBefore);
            if (c.requests.contains ("06 06"))
            {
                EXPECT_EQ (tileName (9), "Verse");
                EXPECT_EQ (controller.getState().getSnapshot (0, 9), std::optional<StoredSnapshot> ({ "Verse", "529DEC" }));
            }

            // Back as before for the next case.
            faults (refusingUploads (0));
            if (c.requests.contains ("06 06"))
                drag (9, 4);
            librarian().selectBank (0);
            settle();
            takeRequests();
        }
    }

    // A move whose answer is overdue counts as lost; its Ack, coming late, must
    // not be taken as the answer of the next change, which the controller refuses.
    TEST_F (SnapshotLibrarianFixture, ALateAckAfterATimeOutReachesNoLaterChange)
    {
        faults ([] (auto& p)
        {
            p.answerDelayMs = 1000;
            p.refusedSnapshotPlace = { 0, 30 };
        });
        drag (4, 9);
        now += SnapshotLibrarian::answerTimeoutMs;
        librarian().checkTimeouts();
        ASSERT_EQ (view().getNoticeText(), SnapshotView::failedChangeNotice);

        // Sent before the late Ack arrives.
        drag (20, 30);
        ASSERT_EQ (view().getNoticeText(), "");
        ASSERT_EQ (tileName (30), "Bridge");

        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! librarian().isWaitingForAnswers(); }, 10000));
        settle();
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "06 06", "02 05", "02 7f", "06 06", "02 05" }));
        EXPECT_EQ (view().getNoticeText(), SnapshotView::failedChangeNotice) << "the second move was refused";
        for (const auto slot : { 4, 9, 20, 30 })
            EXPECT_EQ (tileName (slot), controller.getState().getSnapshot (0, slot).has_value() ? controller.getState().getSnapshot (0, slot)->name
                                                                                       : juce::String ("<none>")) << slot;
    }

    // Unplugged while a change or a restore waits for its answer: the next check
    // finds the control port closed and ends the wait at once, not after the
    // time-out, putting back what the controller last confirmed.
    TEST_F (SnapshotLibrarianFixture, UnpluggingEndsTheWaitForAnswersAtOnce)
    {
        const auto unplug = [this]
        {
            ports.unplug();
            main->getSession().poll();
            ASSERT_FALSE (main->getSession().getMidi().isControlOutputOpen());
            librarian().checkTimeouts();   // the clock has not moved: no time-out
        };

        // A move waiting for its answer.
        silence();
        drag (4, 9);
        ASSERT_EQ (tileName (9), "Verse");
        ASSERT_TRUE (librarian().isWaitingForAnswers());
        unplug();
        EXPECT_FALSE (librarian().isWaitingForAnswers());
        EXPECT_EQ (view().getNoticeText(), SnapshotView::failedChangeNotice);
        EXPECT_EQ (tileName (4), "Verse");
        EXPECT_EQ (tileName (9), "Chorus");

        // A restore waiting for its first answer.
        ports.plugIn (controller);
        main->getSession().poll();
        ASSERT_TRUE (main->getSession().getMidi().isControlOutputOpen());
        const auto file = folder.getChildFile ("set.qsn");
        ASSERT_TRUE (file.replaceWithText (R"([{"slot":1,"bankNumber":0,"name":"A","color":"FFFFFF"}])"));
        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (true);
        window->click (view().getRestoreButton());
        ASSERT_TRUE (librarian().isRestoring());
        unplug();
        EXPECT_FALSE (librarian().isRestoring());
        EXPECT_EQ (restoreProgress(), nullptr);
        EXPECT_EQ (platform.dialogs.messages(),
                   juce::StringArray ("The restore stopped. Writing snapshot 1-02 \"A\" failed: the controller was disconnected. "
                                      "0 of 5 changes were made."));
        controller.setFaults ({});
    }

    TEST_F (SnapshotLibrarianFixture, AForeignFileIsRefusedAndNothingIsSent)
    {
        const char* const texts[] = { "hello", R"({"slot":1})", R"([{"slot":99,"bankNumber":0,"name":"A","color":""}])" };
        for (const auto* text : texts)
        {
            const auto file = folder.getChildFile ("foreign.qsn");
            ASSERT_TRUE (file.replaceWithText (text));
            platform.dialogs.filesToOpen.push_back (file);
            platform.dialogs.confirmations.push_back (true);
            window->click (view().getRestoreButton());
            EXPECT_FALSE (librarian().isRestoring());
            EXPECT_EQ (platform.dialogs.asked.back().kind, "message") << text;
            EXPECT_TRUE (platform.dialogs.asked.back().text.contains ("not a snapshot backup")) << text;
            EXPECT_TRUE (platform.dialogs.asked.back().text.endsWith ("Nothing was sent to the controller.")) << text;
            platform.dialogs.confirmations.clear();
            settle();
            EXPECT_TRUE (takeRequests().isEmpty()) << text;
        }

        // Declining the confirmation sends nothing either.
        const auto file = folder.getChildFile ("good.qsn");
        ASSERT_TRUE (file.replaceWithText ("[]"));
        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (false);
        window->click (view().getRestoreButton());
        EXPECT_TRUE (platform.dialogs.asked.back().text.contains ("writes 0 snapshots and clears 4 slots"))
            << platform.dialogs.asked.back().text;
        settle();
        EXPECT_TRUE (takeRequests().isEmpty());
    }

    TEST (SnapshotLibrarianWithoutList, BackupAndRestoreWaitForTheFirstList)
    {
        VirtualMidiPortSystem ports;
        TestPlatform platform { ports };
        MainComponent main (platform);
        main.getSession().stopPolling();
        main.getSnapshotView().onBackUp();
        main.getSnapshotView().onRestore();
        EXPECT_EQ (platform.dialogs.messages().size(), 2);
        for (const auto& question : platform.dialogs.asked)
            EXPECT_EQ (question.kind, "message");
        MessagePump::runFor (10);
    }

    // With the control port closed nothing can answer: the change is put back at
    // once and the notice says so.
    TEST_F (SnapshotLibrarianFixture, AChangeWithTheControlPortClosedRevertsAtOnce)
    {
        ports.unplug();
        main->getSession().poll();
        ASSERT_FALSE (main->getSession().getMidi().isControlOutputOpen());

        struct Case
        {
            const char* what;
            std::function<void()> act;
        };
        const Case cases[] = {
            { "move", [this] { drag (4, 30); } },
            { "swap", [this] { drag (4, 9); } },
            { "rename", [this] { open (9); typeNameAndSave ("Offline"); } },
            { "remove", [this] { open (20); window->click (view().detail.getRemoveButton()); } },
        };

        for (const auto& c : cases)
        {
            view().showNotice ({});
            c.act();
            // The editor's actions go out with its change message; no answer is
            // awaited (the clock stands still, so no time-out can end a wait).
            ASSERT_TRUE (MessagePump::runUntil ([this] { return view().getNoticeText() == SnapshotView::failedChangeNotice; }))
                << c.what;
            EXPECT_EQ (tileName (4), "Verse") << c.what;
            EXPECT_EQ (tileName (9), "Chorus") << c.what;
            EXPECT_EQ (tileName (20), "Bridge") << c.what;
            EXPECT_EQ (tileName (30), "<none>") << c.what;
            EXPECT_EQ (main->getSession().getSnapshotList().toJsonArray(), librarian().getLastConfirmed().toJsonArray()) << c.what;
            EXPECT_FALSE (librarian().isWaitingForAnswers()) << c.what << ": nothing waits for an answer";
        }
    }

    // A restore started while a change still waits for its answer: the answers
    // reach the change first, and the controller ends holding exactly the backup,
    // also where the waiting change filled a place the backup leaves empty.
    TEST_F (SnapshotLibrarianFixture, ARestoreStartedWhileAChangeWaitsEndsOnTheBackup)
    {
        const auto before = store();
        const auto file = folder.getChildFile ("before.qsn");
        platform.dialogs.filesToSave.push_back (file);
        window->click (view().getBackUpButton());
        ASSERT_TRUE (file.existsAsFile());

        struct Case
        {
            const char* what;
            std::function<void()> act;
        };
        const Case cases[] = {
            { "move to an empty place", [this] { drag (4, 30); } },
            { "rename", [this] { open (9); typeNameAndSave ("Renamed"); } },
        };

        for (const auto& c : cases)
        {
            answerAfter (300);
            c.act();
            // The editor's Save goes out with its change message.
            ASSERT_TRUE (MessagePump::runUntil ([this] { return librarian().isWaitingForAnswers(); })) << c.what;

            platform.dialogs.filesToOpen.push_back (file);
            platform.dialogs.confirmations.push_back (true);
            window->click (view().getRestoreButton());
            ASSERT_TRUE (librarian().isRestoring()) << c.what;

            ASSERT_TRUE (MessagePump::runUntil ([this] { return ! librarian().isRestoring(); })) << c.what;
            controller.setFaults ({});
            ASSERT_TRUE (MessagePump::runUntil ([&] { return store() == before && tileName (30) == "<none>" && tileName (4) == "Verse"
                                                           && tileName (9) == "Chorus"; })) << c.what;
            EXPECT_TRUE (view().getNoticeText().startsWith ("Restored before.qsn")) << c.what << ": " << view().getNoticeText();
            EXPECT_TRUE (platform.dialogs.messages().isEmpty()) << c.what;
            settle();
            takeRequests();
        }
    }

    // The backup holds what the controller last confirmed: neither a change that
    // still waits for its answer nor one it refused.
    TEST_F (SnapshotLibrarianFixture, BackupHoldsOnlyTheConfirmedSnapshots)
    {
        refuseNextChange();
        open (4);
        typeNameAndSave ("Refused");
        settle();
        ASSERT_EQ (view().getNoticeText(), SnapshotView::failedChangeNotice);

        silence();
        drag (20, 30);
        ASSERT_TRUE (librarian().isWaitingForAnswers());
        ASSERT_EQ (tileName (30), "Bridge") << "shown before its answer";

        const auto file = folder.getChildFile ("confirmed.qsn");
        platform.dialogs.filesToSave.push_back (file);
        window->click (view().getBackUpButton());
        juce::Array<SnapshotRecord> records;
        ASSERT_TRUE (SnapshotBackup::read (file, records).wasOk());

        juce::StringArray saved;
        for (const auto& r : records)
            saved.add (juce::String (r.bankNumber) + "-" + juce::String (r.slot) + " " + r.name);
        saved.sort (false);
        EXPECT_EQ (saved, juce::StringArray ({ "0-20 Bridge", "0-4 Verse", "0-9 Chorus", "2-0 Other bank" }));
        EXPECT_EQ (view().getNoticeText(), "Backed up 4 snapshots to confirmed.qsn.");
        controller.setFaults ({});
    }

    //==============================================================================
    // Random sequences of what a user does on the tab (move, swap, rename,
    // recolour, remove; now and then a change the controller refuses, a capture
    // on the controller, a backup, a restore, an undo or a redo, by key or
    // button), each made with pointer and keys against the virtual controller.
    // After every step has been answered the app's list equals the controller's
    // store, and both equal a model of what the steps must have done; every
    // backup reads back as the grid it was taken from, and restoring it later
    // brings that grid back. The model keeps its own history: each change the
    // controller took is a step, undo brings the grid before it back and redo
    // the one after; a refused change or undo, or a capture on the controller,
    // leaves nothing to undo or redo.
    //
    // With faults on, the sequence also moves between all 12 banks, presses
    // undo (and redo) before the change it reverses is answered, and has the
    // controller's answer to a change lost on the way (the controller made the
    // change; the app, hearing nothing, reads the snapshots again and keeps no
    // history).
    class SnapshotGridModel : public SnapshotLibrarianFixture
    {
    protected:
        using Grid = std::map<std::pair<int, int>, StoredSnapshot>;

        struct Backup
        {
            juce::File file;
            Grid grid;
        };

        int bank = 0;           // the bank the grid shows
        bool faults = false;

        Grid model;
        struct Step
        {
            Grid grid;      // the grid on the other side of the step
            bool restore;   // a refused restore stops half way, which the model cannot follow
        };
        std::vector<Step> past, future;
        std::vector<Backup> backups;
        juce::Random random;
        juce::StringArray trail;    // the steps so far, for the failure message
        int captures = 0;

        // Bank 1 starts with a dozen snapshots; the app reads them.
        void start (juce::int64 seed)
        {
            random.setSeed (seed);
            for (int slot = 0; slot < 12; ++slot)
                controller.getState().setSnapshot (bank, slot, { "Start " + juce::String (slot + 1), ColourPicker::getSwatchHex (slot % ColourPicker::numSwatches) });

            // Every other bank starts with three, so each has some to move.
            if (faults)
                for (int b = 1; b < 12; ++b)
                    for (int slot : { b, 12 + b, 35 - b })
                        controller.getState().setSnapshot (b, slot, { "Bank " + juce::String (b + 1) + " " + juce::String (slot + 1),
                                                           ColourPicker::getSwatchHex ((b + slot) % ColourPicker::numSwatches) });
            main->getTabs().setCurrentTabIndex (MainComponent::logsTab);
            main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
            ASSERT_TRUE (quiesce());
            model = readStore();
            ASSERT_EQ (appGrid(), describe (model));
        }

        // Until the controller has handled every request, the app has taken
        // every answer, and nothing new was sent meanwhile.
        bool quiesce()
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 20000;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                if (! controller.waitUntilIdle (1000))
                    continue;

                // Everything posted before the marker has been delivered once it runs.
                auto delivered = std::make_shared<bool> (false);
                juce::MessageManager::callAsync ([delivered] { *delivered = true; });
                while (! *delivered && juce::Time::getMillisecondCounter() < deadline)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

                const auto sent = controller.getReceivedControlMessages().size();
                controller.clearReceived();

                if (sent == 0 && ! librarian().isWaitingForAnswers() && ! librarian().isRestoring())
                    return true;

                // Quiet, and still waiting: the answer is lost, and overdue once 2 s have passed.
                if (sent == 0 && librarian().isWaitingForAnswers())
                {
                    now += SnapshotLibrarian::answerTimeoutMs;
                    librarian().checkTimeouts();
                }
            }

            return false;
        }

        Grid readStore()
        {
            Grid grid;
            for (int b = 0; b < 12; ++b)
                for (int s = 0; s < 36; ++s)
                    if (auto snapshot = controller.getState().getSnapshot (b, s))
                        grid[{ b, s }] = *snapshot;
            return grid;
        }

        static juce::String describe (int b, int s, const juce::String& name, const juce::String& colour)
        {
            return juce::String::formatted ("%d-%02d ", b + 1, s + 1) + name.quoted() + " " + colour;
        }

        static juce::StringArray describe (const Grid& grid)
        {
            juce::StringArray texts;
            for (const auto& [place, snapshot] : grid)
                texts.add (describe (place.first, place.second, snapshot.name, snapshot.color));
            texts.sort (false);
            return texts;
        }

        // The app's list as its own JSON text gives it, read by JUCE's reader:
        // a place held twice shows twice.
        juce::StringArray appGrid()
        {
            juce::StringArray texts;
            const auto parsed = juce::JSON::parse (main->getSession().getSnapshotList().toJsonArray());
            if (auto* elements = parsed.getArray())
                for (const auto& e : *elements)
                    texts.add (describe (e["bankNumber"], e["slot"], e["name"].toString(), e["color"].toString()));
            texts.sort (false);
            return texts;
        }

        std::vector<int> occupiedSlots() const
        {
            std::vector<int> slots;
            for (const auto& [place, snapshot] : model)
                if (place.first == bank)
                    slots.push_back (place.second);
            return slots;
        }

        std::vector<int> emptySlots() const
        {
            std::vector<int> slots;
            for (int s = 0; s < 36; ++s)
                if (model.count ({ bank, s }) == 0)
                    slots.push_back (s);
            return slots;
        }

        template <typename T>
        T pick (const std::vector<T>& from) { return from[(size_t) random.nextInt ((int) from.size())]; }

        juce::String randomName()
        {
            static const juce::String characters = juce::String::fromUTF8 ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-\"\\\xc3\xa9\xc3\x9c");
            juce::String name;
            for (int n = 1 + random.nextInt (12); --n >= 0;)
                name += juce::String::charToString (characters[random.nextInt (characters.length())]);
            return name;
        }

        bool openEditor (int slot)
        {
            auto* tile = view().findTile (slot);
            if (tile == nullptr)
                return false;
            window->click (*tile);
            return view().detail.isVisible();
        }

        // One user change on the grid; the model follows it unless it is refused.
        // False when the grid did not let the user make it.
        bool change (bool refused)
        {
            const auto occupied = occupiedSlots();
            const auto empty = emptySlots();
            const auto roll = random.nextInt (100);

            if (roll < 25 && ! empty.empty())
            {
                const auto from = pick (occupied), to = pick (empty);
                trail.add ("move " + juce::String (from + 1) + " to " + juce::String (to + 1));
                drag (from, to);
                if (! refused)
                {
                    model[{ bank, to }] = model[{ bank, from }];
                    model.erase ({ bank, from });
                }
                return true;
            }

            if (roll < 55 && occupied.size() >= 2)
            {
                const auto from = pick (occupied);
                auto to = from;
                while (to == from)
                    to = pick (occupied);
                trail.add ("swap " + juce::String (from + 1) + " with " + juce::String (to + 1));
                drag (from, to);
                if (! refused)
                    std::swap (model[{ bank, from }], model[{ bank, to }]);
                return true;
            }

            const auto slot = pick (occupied);
            if (roll < 75)
            {
                const auto name = randomName();
                trail.add ("rename " + juce::String (slot + 1) + " " + name.quoted());
                if (! openEditor (slot))
                    return false;
                typeNameAndSave (name);
                if (! refused)
                    model[{ bank, slot }].name = name;
                return true;
            }

            if (roll < 92 || occupied.size() < 4)
            {
                auto swatch = random.nextInt (ColourPicker::numSwatches);
                // The colour it has already would change nothing, and makes no step.
                if (ColourPicker::getSwatchHex (swatch).equalsIgnoreCase (model[{ bank, slot }].color))
                    swatch = (swatch + 1) % ColourPicker::numSwatches;
                trail.add ("recolour " + juce::String (slot + 1) + " " + ColourPicker::getSwatchHex (swatch));
                if (! openEditor (slot))
                    return false;
                window->click (view().detail.getColourPicker().getSwatch (swatch));
                window->click (view().detail.getSaveButton());
                if (! refused)
                    model[{ bank, slot }].color = ColourPicker::getSwatchHex (swatch);
                return true;
            }

            trail.add ("remove " + juce::String (slot + 1));
            if (! openEditor (slot))
                return false;
            window->click (view().detail.getRemoveButton());
            if (! refused)
                model.erase ({ bank, slot });
            return true;
        }

        void backUp (int index)
        {
            const auto file = folder.getChildFile ("step-" + juce::String (index) + ".qsn");
            trail.add ("back up");
            platform.dialogs.filesToSave.push_back (file);
            window->click (view().getBackUpButton());

            juce::Array<SnapshotRecord> records;
            const auto read = SnapshotBackup::read (file, records);
            ASSERT_TRUE (read.wasOk()) << read.getErrorMessage();
            Grid grid;
            for (const auto& r : records)
                grid[{ r.bankNumber, r.slot }] = { r.name, r.color };
            ASSERT_EQ (records.size(), (int) grid.size()) << "one snapshot per place";
            ASSERT_EQ (describe (grid), describe (model));
            backups.push_back ({ file, grid });
        }

        void restore()
        {
            const auto& backup = backups[(size_t) random.nextInt ((int) backups.size())];
            trail.add ("restore " + backup.file.getFileName());
            platform.dialogs.filesToOpen.push_back (backup.file);
            platform.dialogs.confirmations.push_back (true);
            window->click (view().getRestoreButton());
            model = backup.grid;
        }

        // A step the app made (or lost, when the history was cleared), with the grid before it.
        void remember (bool historyLost, const Grid& before, bool restore)
        {
            future.clear();
            if (historyLost)
                past.clear();
            else
                past.push_back ({ before, restore });
        }

        // Undo or redo, by key or by button; a plain change now and then is refused.
        void undoOrRedo (int roll)
        {
            const auto redo = past.empty() || (! future.empty() && roll % 2 == 0);
            auto& from = redo ? future : past;
            auto& to = redo ? past : future;
            const auto refused = ! from.back().restore && roll < 17;
            const auto byKey = random.nextBool();

            trail.add (juce::String (redo ? "redo" : "undo") + (byKey ? " by key" : " by button") + (refused ? " (refused)" : ""));
            if (refused)
                refuseNextChange();

            if (byKey)
            {
                const auto key = redo ? (random.nextBool() ? juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 'Z')
                                                           : juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 'y'))
                                      : juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z');
                ASSERT_TRUE (window->pressKey (key));
            }
            else
            {
                auto& buttons = view().getUndoButtons();
                auto& button = redo ? buttons.getRedoButton() : buttons.getUndoButton();
                ASSERT_TRUE (button.isEnabled());
                window->click (button);
            }

            if (refused)
            {
                past.clear();
                future.clear();
                return;
            }

            auto step = from.back();
            from.pop_back();
            to.push_back ({ model, step.restore });
            model = step.grid;
        }

        // The user picks another bank in the selector.
        void showBank (int newBank)
        {
            trail.add ("show bank " + juce::String (newBank + 1));
            view().getBankList().setSelectedId (newBank + 1, juce::sendNotificationSync);
            bank = newBank;
        }

        // A change, and at once (before its answer) undo, now and then redo as
        // well; the change may be refused or its answer lost.
        void changeThenUndo (int roll)
        {
            const auto refused = roll % 3 == 0, lost = roll % 3 == 1;
            if (refused)
                refuseNextChange();
            if (lost)
                loseNextAcknowledgement();

            const auto before = model;
            ASSERT_TRUE (change (refused)) << "the grid did not take the step";
            const auto after = model;
            const auto redoToo = random.nextBool();
            trail.add (juce::String (refused ? "(refused)" : lost ? "(answer lost)" : "") + " undo at once" + (redoToo ? ", redo at once" : ""));

            ASSERT_TRUE (window->pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z')));
            if (redoToo)
            {
                ASSERT_TRUE (window->pressKey (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 'y')));
            }

            // Refused: nothing happened and nothing is left to undo. Lost: the
            // controller made the change, the app cannot know it and keeps no history.
            if (refused || lost)
            {
                remember (true, before, false);
                return;
            }

            remember (false, before, false);
            if (! redoToo)
            {
                past.pop_back();
                future.push_back ({ after, false });
                model = before;
            }
        }

        // Undo, and redo at once, before the undo is answered.
        void undoThenRedo()
        {
            trail.add ("undo, redo at once");
            ASSERT_TRUE (window->pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z')));
            ASSERT_TRUE (window->pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 'Z')));
        }

        // The whole sequence; stops at the first step that leaves a difference.
        void run (juce::int64 seed, int steps)
        {
            start (seed);
            if (HasFatalFailure())
                return;

            for (int i = 0; i < steps; ++i)
            {
                const auto roll = random.nextInt (100);
                const auto where = [&] { return "seed " + juce::String (seed) + ", step " + juce::String (i) + ": "
                                                + trail.joinIntoString ("; ", juce::jmax (0, trail.size() - 6)); };

                const auto faultRoll = faults ? random.nextInt (100) : 100;

                if (faultRoll < 6)
                {
                    showBank (random.nextInt (12));
                }
                else if (faultRoll < 14)
                {
                    changeThenUndo (random.nextInt (100));
                    ASSERT_FALSE (HasFatalFailure()) << where();
                }
                else if (faultRoll < 18 && ! past.empty() && ! past.back().restore)
                {
                    undoThenRedo();
                    ASSERT_FALSE (HasFatalFailure()) << where();
                }
                else if (faultRoll < 24)
                {
                    loseNextAcknowledgement();
                    const auto before = model;
                    ASSERT_TRUE (change (false)) << where() << ": the grid did not take the step";
                    trail.add ("(answer lost)");
                    remember (true, before, false);
                }
                else if (roll < 4)
                {
                    backUp (i);
                    ASSERT_FALSE (HasFatalFailure()) << where();
                }
                else if (roll < 7 && ! backups.empty())
                {
                    const auto before = model;
                    restore();
                    remember (false, before, true);
                }
                else if (roll < 10 && ! emptySlots().empty())
                {
                    const auto slot = pick (emptySlots());
                    const StoredSnapshot captured { "Captured " + juce::String (++captures), ColourPicker::getSwatchHex (captures % ColourPicker::numSwatches) };
                    trail.add ("capture on the controller at " + juce::String (slot + 1));
                    ASSERT_TRUE (controller.frontPanelStoreSnapshot (bank, slot, captured));
                    model[{ bank, slot }] = captured;
                    remember (true, model, false);
                }
                else if (roll < 22 && (! past.empty() || ! future.empty()))
                {
                    undoOrRedo (roll);
                    ASSERT_FALSE (HasFatalFailure()) << where();
                }
                else
                {
                    const auto refused = roll < 15;
                    if (refused)
                        refuseNextChange();
                    const auto before = model;
                    ASSERT_TRUE (change (refused)) << where() << ": the grid did not take the step";
                    if (refused)
                        trail.add ("(refused)");
                    remember (refused, before, false);
                }

                ASSERT_TRUE (quiesce()) << where() << ": no quiet within 20 s";
                controller.setFaults ({});
                const auto store = describe (readStore());
                ASSERT_EQ (appGrid(), store) << where();
                ASSERT_EQ (store, describe (model)) << where();
                const auto& history = librarian().getHistory();
                ASSERT_EQ (history.canUndo(), ! past.empty()) << where();
                ASSERT_EQ (history.canRedo(), ! future.empty()) << where();
                if (trail.size() > 64)
                    trail.removeRange (0, 32);
            }
        }
    };

    struct SnapshotGridSeeds : public SnapshotGridModel,
                               public ::testing::WithParamInterface<int>
    {
    };

    TEST_P (SnapshotGridSeeds, TheGridAlwaysEqualsTheController)
    {
        run (GetParam(), 1000);
    }

    INSTANTIATE_TEST_SUITE_P (TenSeeds, SnapshotGridSeeds, ::testing::Range (1, 11));

    struct SnapshotGridSeedsWithFaults : public SnapshotGridModel,
                                         public ::testing::WithParamInterface<int>
    {
    };

    TEST_P (SnapshotGridSeedsWithFaults, TheGridAlwaysEqualsTheControllerInEveryBank)
    {
        faults = true;
        run (GetParam(), 400);
    }

    INSTANTIATE_TEST_SUITE_P (TenSeeds, SnapshotGridSeedsWithFaults, ::testing::Range (1, 11));

    // The sequence that found the removed place still holding its record:
    // "remove 1-07; move 1-34 to 1-07; ...; swap 1-07 with 1-28" left the app
    // moving where the controller swapped.
    TEST_F (SnapshotGridModel, RemoveThenMoveIntoThePlaceThenSwapOntoIt)
    {
        run (8, 300);
    }
}
