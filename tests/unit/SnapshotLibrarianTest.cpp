/*
 * Drives the whole main component against the virtual controller, as a user would, to test the
 * snapshot librarian end to end. It covers moving, editing and removing snapshots, and answers
 * that are refused, late or missing. It also covers front-panel notices, unplugging, and backup
 * and restore through files. The main timer is stopped and the librarian's clock replaced, so port
 * checks run only when a test calls timerCallback, and time-outs only when it moves now and calls
 * checkTimeouts. Each test compares the requests the controller received, the grid, the notice
 * text, the dialogs asked and the controller's stored snapshots.
 */
#include "app/MainComponent.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "snapshots/SnapshotBackup.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

namespace
{
    // The main component against the virtual controller, on the "Snapshots" tab,
    // in a headless window so tiles and buttons get real pointer events.
    struct SnapshotLibrarianFixture : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        TestPlatform platform { ports };
        std::unique_ptr<MainComponent> main;
        std::unique_ptr<HeadlessWindow> window;
        // What the librarian's clock reports; tests add to it to pass time-outs without waiting.
        juce::uint32 now = 1000;
        // A temporary file name used as a directory for backups; SetUp creates it and TearDown
        // deletes it with its contents.
        juce::File folder = juce::File::createTempFile ("librarian");

        void SetUp() override
        {
            folder.createDirectory();
            controller.clearSnapshots();
            // Four snapshots in all, three in bank 0 and one in bank 2; the backup and restore
            // counts below depend on this.
            controller.setSnapshot (0, 4, { "Verse", "529DEC" });
            controller.setSnapshot (0, 9, { "Chorus", "F45C51" });
            controller.setSnapshot (0, 20, { "Bridge", "03A598" });
            controller.setSnapshot (2, 0, { "Other bank", "FFFFFF" });

            main = std::make_unique<MainComponent> (platform);
            main->stopTimer();
            // Set before anything is sent, so every send time is taken from now.
            librarian().clock = [this] { return now; };
            window = std::make_unique<HeadlessWindow> (*main);
            MessagePump::runFor (20);

            // Plugging in and one timer tick open the ports. Switching to the snapshots tab then
            // asks for the list, which must be read before tiles can be dragged.
            ports.plugIn (controller);
            main->timerCallback();
            main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
            settle();
            ASSERT_TRUE (librarian().hasReadList());
            // Drops the setup's requests, so each test sees only its own.
            takeRequests();
        }

        void TearDown() override
        {
            window.reset();
            main.reset();
            ports.unplug();
            MessagePump::runFor (10);
            folder.deleteRecursively();
        }

        SnapshotLibrarian& librarian() { return main->getSnapshotLibrarian(); }
        SnapshotView& view() { return main->getSnapshotView(); }

        void settle()
        {
            // Three rounds, because an answer can start a further request, such as the list read
            // after a refusal, which needs a round of its own.
            for (int i = 0; i < 3; ++i)
            {
                ASSERT_TRUE (controller.waitUntilIdle (5000));
                MessagePump::runFor (30);
            }
        }

        juce::StringArray takeRequests()
        {
            ([&] { ASSERT_TRUE (controller.waitUntilIdle (5000)); })();
            juce::StringArray requests;
            for (const auto& message : controller.getReceivedControlMessages())
                requests.add (juce::String::toHexString (message.getSysExData() + 3, 2));
            // Clearing makes each call return only the requests since the previous call.
            controller.clearReceived();
            return requests;
        }

        juce::Point<int> centreOfCell (int index) { return window->centreOf (view().getCell (index)); }

        void drag (int fromSlot, int toSlot)
        {
            auto* tile = view().findTile (fromSlot);
            ASSERT_NE (tile, nullptr) << fromSlot;
            const auto from = window->centreOf (*tile);
            const auto to = centreOfCell (toSlot);
            window->press (from);
            // The pointer moves in ten equal steps from the tile to the target cell instead of
            // jumping there.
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

        juce::String tileName (int slot)
        {
            auto* tile = view().findTile (slot);
            return tile != nullptr ? tile->getSnapshotName() : juce::String ("<none>");
        }

        std::vector<std::optional<StoredSnapshot>> store()
        {
            std::vector<std::optional<StoredSnapshot>> contents;
            // 12 banks of 36 slots, 432 entries in bank-major order, so two calls compare the
            // controller's whole store.
            for (int bank = 0; bank < 12; ++bank)
                for (int slot = 0; slot < 36; ++slot)
                    contents.push_back (controller.getSnapshot (bank, slot));
            return contents;
        }
    };

    // Swapping slots 4 and 9 sends one request. Once it is acknowledged nothing waits, so even 5 s
    // later checkTimeouts sends nothing and shows no notice.
    TEST_F (SnapshotLibrarianFixture, AnAcknowledgedMoveAsksForNothingMore)
    {
        drag (4, 9);
        settle();
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "06 06" }));
        EXPECT_EQ (controller.getSnapshot (0, 9), std::optional<StoredSnapshot> ({ "Verse", "529DEC" }));
        EXPECT_EQ (controller.getSnapshot (0, 4), std::optional<StoredSnapshot> ({ "Chorus", "F45C51" }));
        EXPECT_EQ (tileName (9), "Verse");
        EXPECT_FALSE (librarian().getTracker().isWaiting());
        now += 5000;
        librarian().checkTimeouts();
        EXPECT_TRUE (takeRequests().isEmpty());
        EXPECT_EQ (view().getNoticeText(), "");
    }

    TEST_F (SnapshotLibrarianFixture, ARefusedOrUnansweredChangeShowsTheControllersSnapshotsAgain)
    {
        // Runs twice: first the controller refuses the change, then it stays silent. Either way
        // the list is read again ("02 05") and the grid returns to what the controller holds.
        for (const bool silent : { false, true })
        {
            if (silent)
                controller.setSilent (true);
            else
                controller.refuseNextSnapshotChanges (1);

            drag (4, 9);
            EXPECT_EQ (tileName (9), "Verse") << "shown at once, before the answer";
            settle();

            if (silent)
            {
                // One millisecond short of the time-out nothing happens; the next millisecond
                // makes the change overdue.
                now += SnapshotChangeTracker::answerTimeoutMs - 1;
                librarian().checkTimeouts();
                EXPECT_EQ (view().getNoticeText(), "") << "not yet overdue";
                now += 1;
                librarian().checkTimeouts();
            }

            EXPECT_EQ (takeRequests(), juce::StringArray ({ "06 06", "02 05" })) << silent;
            EXPECT_EQ (view().getNoticeText(), "The controller did not take the change; showing its snapshots again.");
            EXPECT_EQ (tileName (4), "Verse") << silent;
            EXPECT_EQ (tileName (9), "Chorus") << silent;
            EXPECT_EQ (controller.getSnapshot (0, 4), std::optional<StoredSnapshot> ({ "Verse", "529DEC" }));

            // Moving 20 to 30 and back restores the grid for the next pass, and takeRequests drops
            // what those moves sent.
            controller.setSilent (false);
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
        controller.setAnswerDelay (300);
        // Leaving the tab and coming back sends a new list request, which the 300 ms delay holds
        // back until after the move has left.
        main->getTabs().setCurrentTabIndex (MainComponent::logsTab);
        main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
        MessagePump::runFor (20);
        drag (4, 9);

        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! librarian().getTracker().isWaiting(); }));
        ASSERT_TRUE (MessagePump::runUntil ([this] { return controller.getReceivedControlMessages().size() == 3; }));
        settle();
        MessagePump::runFor (400);
        // The second "02 05" is the list asked for again because the first one left before the
        // move was answered.
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 05", "06 06", "02 05" }));
        EXPECT_EQ (tileName (9), "Verse") << "the grid ends on what the controller holds";
        EXPECT_EQ (tileName (4), "Chorus");
        EXPECT_EQ (view().getNoticeText(), "");
    }

    TEST_F (SnapshotLibrarianFixture, SaveAndRemoveEachReachTheControllerOnce)
    {
        open (4);
        window->click (view().detail.getNameInput());
        // Command-A selects the whole name, so the typed text replaces it rather than adding to
        // it.
        window->pressKey (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
        window->typeText ("Renamed");
        window->click (view().detail.getColourPicker().getSwatch (5));
        window->click (view().detail.getSaveButton());
        open (9);
        window->click (view().detail.getRemoveButton());
        // Both before the change messages are delivered.
        settle();

        // One request per action, "04 06" for the save and "05 06" for the removal, with no list
        // read; the grid follows without it.
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "04 06", "05 06" }));
        EXPECT_EQ (controller.getSnapshot (0, 4), std::optional<StoredSnapshot> ({ "Renamed", "C44795" }));
        EXPECT_FALSE (controller.getSnapshot (0, 9).has_value());
        EXPECT_EQ (tileName (4), "Renamed");
        EXPECT_EQ (tileName (9), "<none>");
    }

    TEST_F (SnapshotLibrarianFixture, TheUpdateCarriesTheSnapshotText)
    {
        open (20);
        window->click (view().detail.getSaveButton());
        settle();
        const auto sent = controller.getReceivedControlMessages();
        ASSERT_EQ (sent.size(), 1);
        const auto& message = sent.getReference (0);
        const auto* data = message.getSysExData();
        // Bytes 5 and 6 match the saved snapshot's bank 0 and slot 20, and from byte 7 on comes
        // the list's JSON for it with CRLF line ends.
        EXPECT_EQ (data[5], 0);
        EXPECT_EQ (data[6], 20);
        EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 7), message.getSysExDataSize() - 7),
                   "{\r\n  \"slot\": 20,\r\n  \"name\": \"Bridge\",\r\n  \"bankNumber\": 0,\r\n  \"color\": \"03A598\"\r\n}");
    }

    TEST_F (SnapshotLibrarianFixture, FrontPanelNoticesCloseTheEditor)
    {
        open (4);
        ASSERT_TRUE (controller.frontPanelStoreSnapshot (0, 30, { "Captured", "F49500" }));
        settle();
        // A snapshot stored on the controller itself closes the open editor, and the grid shows
        // the new tile.
        EXPECT_FALSE (view().detail.isVisible());
        EXPECT_EQ (tileName (30), "Captured");

        open (4);
        ASSERT_TRUE (controller.frontPanelSelectBank (2));
        settle();
        EXPECT_FALSE (view().detail.isVisible());
        EXPECT_EQ (view().getCurrentBank(), 2);
        EXPECT_EQ (tileName (0), "Other bank");
        // Over both front-panel notices the app sends one list request and one bank request.
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "02 05", "7e 04" })) << "the bank is reported back once";
    }

    TEST_F (SnapshotLibrarianFixture, BackupThenRestoreBringsTheSnapshotsBack)
    {
        const auto before = store();
        const auto file = folder.getChildFile ("mine.qsn");
        // The save dialog returns a name without an extension, and the backup is written as
        // mine.qsn.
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
        // Every backed-up snapshot is written, even an unchanged one, then slot 31 is cleared,
        // then the list is read again.
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "04 06", "04 06", "04 06", "04 06", "05 06", "02 05" }));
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
        // Worked count: the file's 3 writes plus 4 clears for the snapshots it lacks (slots 4, 9
        // and 20 of bank 0 and slot 0 of bank 2) make 7 changes. The slot-2 write is refused, so
        // only 1 is made, and the message names bank 0 slot 2 as 1-03.
        controller.refuseSnapshotChangesAt (0, 2);

        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (true);
        window->click (view().getRestoreButton());
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! librarian().isRestoring(); }));
        settle();

        EXPECT_EQ (takeRequests(), juce::StringArray ({ "04 06", "04 06", "02 05" })) << "nothing after the refusal";
        EXPECT_EQ (controller.getSnapshot (0, 1), std::optional<StoredSnapshot> ({ "A", "FFFFFF" }));
        EXPECT_FALSE (controller.getSnapshot (0, 2).has_value());
        EXPECT_FALSE (controller.getSnapshot (0, 3).has_value());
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

        controller.setSilent (true);
        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (true);
        window->click (view().getRestoreButton());
        ASSERT_TRUE (librarian().isRestoring());
        ASSERT_NE (librarian().getRestoreProgress(), nullptr);
        EXPECT_TRUE (librarian().getRestoreProgress()->isCurrentlyModal());
        // Moving the clock by the restore's own time-out ends the wait for the first write. With
        // one write and four clears, none of the 5 changes were made.
        now += SnapshotRestore::answerTimeoutMs;
        librarian().checkTimeouts();
        EXPECT_FALSE (librarian().isRestoring());
        EXPECT_EQ (platform.dialogs.messages()[0],
                   "The restore stopped. Writing snapshot 1-02 \"A\" failed: the controller did not answer. 0 of 5 changes were made.");
        controller.setSilent (false);
        settle();
        takeRequests();

        // Slow answers: cancel from the progress window after the first request.
        controller.setAnswerDelay (300);
        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (true);
        window->click (view().getRestoreButton());
        ASSERT_TRUE (librarian().isRestoring());
        window->click (librarian().getRestoreProgress()->getCancelButton());
        EXPECT_FALSE (librarian().isRestoring());
        EXPECT_EQ (platform.dialogs.messages()[1], "The restore was cancelled after 0 of 5 changes.");
        settle();
        MessagePump::runFor (400);
        EXPECT_EQ (takeRequests(), juce::StringArray ({ "04 06", "02 05" }));
    }

    // Unplugged while a change or a restore waits for its answer: the next check
    // finds the control port closed and ends the wait at once, not after the
    // time-out, putting back what the controller last confirmed.
    TEST_F (SnapshotLibrarianFixture, UnpluggingEndsTheWaitForAnswersAtOnce)
    {
        const auto unplug = [this]
        {
            ports.unplug();
            main->timerCallback();
            ASSERT_FALSE (main->getMidi().isControlOutputOpen());
            librarian().checkTimeouts();   // the clock has not moved: no time-out
        };

        // A move waiting for its answer.
        controller.setSilent (true);
        drag (4, 9);
        // The move shows at once while its request waits, because the controller is silent.
        ASSERT_EQ (tileName (9), "Verse");
        ASSERT_TRUE (librarian().getTracker().isWaiting());
        unplug();
        EXPECT_FALSE (librarian().getTracker().isWaiting());
        EXPECT_EQ (view().getNoticeText(), SnapshotLibrarian::failedChangeNotice);
        EXPECT_EQ (tileName (4), "Verse");
        // The tiles go back to what the controller last confirmed.
        EXPECT_EQ (tileName (9), "Chorus");

        // A restore waiting for its first answer.
        ports.plugIn (controller);
        // One tick after plugging back in reopens the control output, which the restore needs.
        main->timerCallback();
        ASSERT_TRUE (main->getMidi().isControlOutputOpen());
        const auto file = folder.getChildFile ("set.qsn");
        ASSERT_TRUE (file.replaceWithText (R"([{"slot":1,"bankNumber":0,"name":"A","color":"FFFFFF"}])"));
        platform.dialogs.filesToOpen.push_back (file);
        platform.dialogs.confirmations.push_back (true);
        window->click (view().getRestoreButton());
        ASSERT_TRUE (librarian().isRestoring());
        unplug();
        EXPECT_FALSE (librarian().isRestoring());
        // Ending the restore also removes its progress window.
        EXPECT_EQ (librarian().getRestoreProgress(), nullptr);
        EXPECT_EQ (platform.dialogs.messages(),
                   juce::StringArray ("The restore stopped. Writing snapshot 1-02 \"A\" failed: the controller was disconnected. "
                                      "0 of 5 changes were made."));
        controller.setSilent (false);
    }

    TEST_F (SnapshotLibrarianFixture, AForeignFileIsRefusedAndNothingIsSent)
    {
        // Not JSON, an object instead of a list, and a list whose element has slot 99 and an empty
        // colour; each is refused once the file is chosen.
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
            // A refusal asks no confirmation, so the queued answer is still unused and would
            // answer the next case's question.
            platform.dialogs.confirmations.clear();
            settle();
            EXPECT_TRUE (takeRequests().isEmpty()) << text;
        }

        // Declining the confirmation sends nothing either.
        const auto file = folder.getChildFile ("good.qsn");
        // An empty list is accepted, and the confirmation counts all four current snapshots as
        // slots to clear.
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
        main.stopTimer();
        main.getSnapshotLibrarian().backUp();
        main.getSnapshotLibrarian().restore();
        // No controller is plugged in, so no list was ever read; both actions answer with a
        // message and ask nothing else.
        EXPECT_EQ (platform.dialogs.messages().size(), 2);
        for (const auto& question : platform.dialogs.asked)
            EXPECT_EQ (question.kind, "message");
        // Lets messages posted by the two actions run while main still exists.
        MessagePump::runFor (10);
    }
}
