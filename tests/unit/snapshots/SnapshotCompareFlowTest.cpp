/*
 * Drives the whole application, in a headless window with the virtual controller, to check
 * comparing a backup file with the controller's snapshots. It checks the grid marks, the counts
 * per bank, the difference panel's boxes, and restoring all of the file or a ticked part. SetUp
 * fills the controller, lets the session poll once and read the list, opens the file through the
 * test platform's dialog and presses Compare. It then clears the requests and dialogs, so each
 * test sees only its own. Confirmations are queued on the platform before the click that asks for
 * them, and settle lets the controller answer and the message loop catch up.
 */
#include "app/MainComponent.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ReceivedRequests.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace
{
    // The controller and the file agree at 1-01; the file renames 1-02, leaves
    // 1-03 and 3-05 empty, adds at 2-01 and recolours 3-04.
    const char* const fileText = R"([{"slot":0,"bankNumber":0,"name":"Intro","color":"FFFFFF"},
                                     {"slot":1,"bankNumber":0,"name":"Verse A","color":"529DEC"},
                                     {"slot":0,"bankNumber":1,"name":"New","color":"03A598"},
                                     {"slot":3,"bankNumber":2,"name":"Outro","color":"F45C51"}])";

    // Keys are zero-based bank and slot, so {2, 3} is 3-04.
    const std::map<std::pair<int, int>, StoredSnapshot> onControllerBefore {
        { { 0, 0 }, { "Intro", "FFFFFF" } }, { { 0, 1 }, { "Verse", "529DEC" } }, { { 0, 2 }, { "Bridge", "FFFFFF" } },
        { { 2, 3 }, { "Outro", "C44795" } }, { { 2, 4 }, { "Extra", "FFFFFF" } },
    };

    // Against the controller this gives five differences: 1-02 renamed, 1-03 removed, 2-01 added,
    // 3-04 recoloured and 3-05 removed. 1-01 is the same on both.
    const std::map<std::pair<int, int>, StoredSnapshot> inFile {
        { { 0, 0 }, { "Intro", "FFFFFF" } }, { { 0, 1 }, { "Verse A", "529DEC" } }, { { 1, 0 }, { "New", "03A598" } },
        { { 2, 3 }, { "Outro", "F45C51" } },
    };

    // Every place either holds.
    const std::pair<int, int> places[] = { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 }, { 2, 3 }, { 2, 4 } };

    // The main component on its "Snapshots" tab in a headless window with the
    // virtual controller, the file open and compared.
    struct SnapshotCompare : public ::testing::Test
    {
        VirtualController controller;
        VirtualMidiPortSystem ports;
        TestPlatform platform { ports };
        std::unique_ptr<MainComponent> main;
        std::unique_ptr<HeadlessWindow> window;
        juce::TemporaryFile file { ".qsn" };

        void SetUp() override
        {
            ASSERT_TRUE (file.getFile().replaceWithText (fileText));
            controller.getState().clearSnapshots();
            for (const auto& [place, snapshot] : onControllerBefore)
                controller.getState().setSnapshot (place.first, place.second, snapshot);

            main = std::make_unique<MainComponent> (platform);
            // Polling is stopped so the test alone decides when the session looks for the
            // controller. The single poll after plugging in does that.
            main->getSession().stopPolling();
            main->setSize (900, 640);
            window = std::make_unique<HeadlessWindow> (*main);
            ports.plugIn (controller);
            main->getSession().poll();
            main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
            settle();
            ASSERT_TRUE (main->getSession().getSnapshotLibrarian().hasReadList());

            // The open dialog answers with this file, so the request must be queued before the
            // button that asks for a file.
            platform.dialogs.filesToOpen.push_back (file.getFile());
            click (view().getOpenBackupButton());
            // The Compare button must show once a backup is open.
            ASSERT_TRUE (view().getCompareButton().isShowing());
            click (view().getCompareButton());
            ASSERT_TRUE (flow().isComparing());
            ReceivedRequests::take (controller);
            platform.dialogs.asked.clear();
        }

        void TearDown() override
        {
            // The window is built on the component, so it is destroyed first. The pump afterwards
            // lets messages from the unplugging run out.
            window.reset();
            main.reset();
            ports.unplug();
            MessagePump::runFor (10);
        }

        void settle()
        {
            for (int i = 0; i < 3; ++i)
            {
                ASSERT_TRUE (controller.waitUntilIdle (5000));
                MessagePump::runFor (30);
            }
        }

        SnapshotView& view() { return main->getSnapshotView(); }
        SnapshotCompareFlow& flow() { return main->getSnapshotCompareFlow(); }
        SnapshotDifferencePanel& panel() { return flow().getPanel(); }

        void click (juce::Button& button)
        {
            // A hidden button fails here with its name and text, rather than taking a click that
            // the user could not make.
            ASSERT_TRUE (button.isShowing()) << button.getName() << " " << button.getButtonText();
            window->click (button);
            settle();
        }

        void tick (const juce::String& box)
        {
            // Boxes are found by their exact text, as listed in the panel.
            auto* button = panel().findBox (box);
            ASSERT_NE (button, nullptr) << box;
            click (*button);
        }

        // "slot kind" of each mark on the bank shown.
        juce::StringArray marks()
        {
            // A mark's ID is its zero-based slot, so "1 Renamed" marks 1-02. Hidden marks from
            // other banks are left out.
            juce::StringArray shown;
            for (auto* mark : view().getMarks())
                if (mark->isShowing())
                    shown.add (mark->getComponentID() + " " + mark->getText());
            return shown;
        }

        juce::String heldAt (int bank, int slot)
        {
            const auto held = controller.getState().getSnapshot (bank, slot);
            // Name and colour are joined, so a recolour counts as a difference. An empty slot
            // gives an empty string.
            return held ? held->name + " " + held->color : juce::String();
        }

        static juce::String stored (const std::map<std::pair<int, int>, StoredSnapshot>& snapshots, std::pair<int, int> place)
        {
            const auto found = snapshots.find (place);
            return found != snapshots.end() ? found->second.name + " " + found->second.color : juce::String();
        }
    };

    TEST_F (SnapshotCompare, MarksEachPlaceThatDiffersAndCountsThemPerBank)
    {
        EXPECT_EQ (marks(), juce::StringArray ({ "1 Renamed", "2 Removed" }));
        // Bank index 2 is the third bank, which holds 3-04 and 3-05.
        view().setBank (2);
        EXPECT_EQ (marks(), juce::StringArray ({ "3 Recoloured", "4 Removed" }));

        // One difference takes the singular form, and a bank with none shows no count.
        const char* const bankTexts[] = { "Bank 1 (2 differences)", "Bank 2 (1 difference)", "Bank 3 (2 differences)", "Bank 4" };
        for (int bank = 0; bank < 4; ++bank)
            EXPECT_EQ (view().getBankList().getItemText (bank), bankTexts[bank]);

        // The count covers all banks, not only the one shown.
        EXPECT_EQ (panel().getSummary(), "5 places differ in 3 banks.");
        for (const auto* box : { "Bank 1: 2 differences", "1-02 renamed \"Verse\" to \"Verse A\"", "1-03 removed \"Bridge\"",
                                 "Bank 2: 1 difference", "2-01 added \"New\"", "Bank 3: 2 differences",
                                 "3-04 recoloured \"Outro\" from C44795 to F45C51", "3-05 removed \"Extra\"" })
            EXPECT_NE (panel().findBox (box), nullptr) << box;
        EXPECT_EQ (ReceivedRequests::take (controller), juce::StringArray()) << "comparing sends nothing";

        // Back to the controller: the comparison ends with the file.
        click (view().getControllerButton());
        EXPECT_FALSE (flow().isComparing());
        EXPECT_TRUE (view().getMarks().isEmpty());
        EXPECT_FALSE (panel().isShowing());
        EXPECT_EQ (view().getBankList().getItemText (0), "Bank 1");
    }

    // What is ticked, what the question says, what is sent, and where the
    // controller then holds the file's snapshots.
    struct RestoreChoice
    {
        const char* id;
        std::vector<const char*> ticks;
        bool accept;
        const char* question;   // how the question starts
        juce::StringArray requests;
        // fromFile lists the places that end up holding the file's snapshot. Places that already
        // match are left out.
        std::vector<std::pair<int, int>> fromFile;
    };

    // Ticking a box twice unticks it, so "ABankTickedTwiceIsNoChoice" restores the whole file just
    // like the row with no ticks. "Declined" sends nothing, but the confirmation question is still
    // asked.
    const RestoreChoice restoreChoices[] = {
        { "NothingTickedRestoresAll", {}, true, "Restoring %f writes 3 snapshots and clears 2 slots",
          { "write 1-02", "write 2-01", "write 3-04", "clear 1-03", "clear 3-05", "02 05" }, { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 2, 3 }, { 2, 4 } } },
        { "OneBank", { "Bank 1: 2 differences" }, true, "Restoring bank 1 of %f writes 1 snapshot and clears 1 slot",
          { "write 1-02", "clear 1-03", "02 05" }, { { 0, 1 }, { 0, 2 } } },
        { "ABankAndAPlace", { "Bank 3: 2 differences", "2-01 added \"New\"" }, true,
          "Restoring bank 3 and 1 place of %f writes 2 snapshots and clears 1 slot",
          { "write 2-01", "write 3-04", "clear 3-05", "02 05" }, { { 1, 0 }, { 2, 3 }, { 2, 4 } } },
        { "OnePlace", { "1-03 removed \"Bridge\"" }, true, "Restoring 1 place of %f writes 0 snapshots and clears 1 slot",
          { "clear 1-03", "02 05" }, { { 0, 2 } } },
        { "ABankTickedTwiceIsNoChoice", { "Bank 1: 2 differences", "Bank 1: 2 differences" }, true,
          "Restoring %f writes 3 snapshots", { "write 1-02", "write 2-01", "write 3-04", "clear 1-03", "clear 3-05", "02 05" },
          { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 2, 3 }, { 2, 4 } } },
        { "Declined", { "Bank 1: 2 differences" }, false, "Restoring bank 1 of %f", {}, {} },
    };

    struct SnapshotCompareRestore : public SnapshotCompare,
                                    public ::testing::WithParamInterface<RestoreChoice> {};

    TEST_P (SnapshotCompareRestore, SendsOnlyWhatDiffersInTheTickedPart)
    {
        const auto& c = GetParam();
        for (const auto* box : c.ticks)
            tick (box);
        // A question that begins "Restoring %f" means nothing ended up ticked, so the button must
        // offer to restore everything.
        const auto somethingTicked = ! juce::String (c.question).startsWith ("Restoring %f");
        EXPECT_EQ (panel().getRestoreButton().getButtonText(),
                   somethingTicked ? SnapshotDifferencePanel::restoreChosenText : SnapshotDifferencePanel::restoreAllText);

        platform.dialogs.confirmations.push_back (c.accept);
        click (panel().getRestoreButton());
        // The restore runs over several answers, so the test waits until the librarian stops
        // restoring before checking.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! main->getSession().getSnapshotLibrarian().isRestoring(); }));
        settle();

        const auto& asked = platform.dialogs.asked;
        ASSERT_EQ (asked.size(), 1u);
        EXPECT_EQ (asked[0].kind, "confirm");
        // %f stands for the temporary file's name, which is random each run.
        const auto question = juce::String (c.question).replace ("%f", file.getFile().getFileName());
        EXPECT_TRUE (asked[0].text.startsWith (question)) << asked[0].text;
        EXPECT_EQ (ReceivedRequests::takeSnapshotChanges (controller), c.requests);

        for (const auto& place : places)
        {
            const auto restored = std::find (c.fromFile.begin(), c.fromFile.end(), place) != c.fromFile.end();
            // Each place holds the file's snapshot if it was restored, or otherwise what the
            // controller held before.
            EXPECT_EQ (heldAt (place.first, place.second), stored (restored ? inFile : onControllerBefore, place))
                << place.first << "-" << place.second;
        }

        // What is left marked is what was not restored.
        const auto left = static_cast<size_t> (5 - (c.accept ? c.fromFile.size() : 0));
        EXPECT_EQ (flow().getDifference().getPlaces().size(), left);
    }

    INSTANTIATE_TEST_SUITE_P (Choices, SnapshotCompareRestore, ::testing::ValuesIn (restoreChoices),
                              [] (const ::testing::TestParamInfo<RestoreChoice>& param) { return std::string (param.param.id); });

    // The restore is one undoable step: undo puts back only the restored part.
    TEST_F (SnapshotCompare, UndoOfAPartialRestorePutsBackOnlyThatPart)
    {
        // This chooses 3-04 and 3-05 only.
        tick ("Bank 3: 2 differences");
        platform.dialogs.confirmations.push_back (true);
        click (panel().getRestoreButton());
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! main->getSession().getSnapshotLibrarian().isRestoring(); }));
        settle();
        ASSERT_EQ (ReceivedRequests::takeSnapshotChanges (controller), juce::StringArray ({ "write 3-04", "clear 3-05", "02 05" }));

        main->getSession().getSnapshotLibrarian().undo();
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! main->getSession().getSnapshotLibrarian().isRestoring(); }));
        settle();
        // Undo writes back both the old colour at 3-04 and Extra at 3-05. Because the restore
        // cleared 3-05, putting it back takes a write.
        EXPECT_EQ (ReceivedRequests::takeSnapshotChanges (controller), juce::StringArray ({ "write 3-04", "write 3-05", "02 05" }));
        for (const auto& place : places)
            EXPECT_EQ (heldAt (place.first, place.second), stored (onControllerBefore, place)) << place.first << "-" << place.second;
        // With the controller back as it was, all five differences show again.
        EXPECT_EQ (flow().getDifference().getPlaces().size(), 5u);
    }

    // The list and the marks follow the controller after a restore, and the file's edits.
    TEST_F (SnapshotCompare, FollowsTheControllerAndTheFile)
    {
        tick ("Bank 2: 1 difference");
        platform.dialogs.confirmations.push_back (true);
        click (panel().getRestoreButton());
        settle();
        // Only the added 2-01 was sent; the other banks stay as they were.
        ASSERT_EQ (ReceivedRequests::takeSnapshotChanges (controller), juce::StringArray ({ "write 2-01", "02 05" }));
        EXPECT_EQ (panel().findBox ("Bank 2: 1 difference"), nullptr);
        EXPECT_EQ (panel().getSummary(), "4 places differ in 2 banks.");
        EXPECT_EQ (view().getBankList().getItemText (1), "Bank 2");
        // After the restore nothing is left ticked, so the button offers to restore everything
        // again.
        EXPECT_EQ (panel().getRestoreButton().getButtonText(), SnapshotDifferencePanel::restoreAllText);

        // The file edited: its rename taken back.
        view().onSaveRequested ({ 1, 0, "529DEC", "Verse" });
        EXPECT_EQ (panel().getSummary(), "3 places differ in 2 banks.");
        EXPECT_EQ (panel().findBox ("1-02 renamed \"Verse\" to \"Verse A\""), nullptr);

        // Changed on the controller until it holds what the file does: nothing is left to restore.
        controller.getState().clearSnapshots();
        for (const auto& [place, snapshot] : inFile)
            controller.getState().setSnapshot (place.first, place.second, snapshot);
        controller.getState().setSnapshot (0, 1, { "Verse", "529DEC" });
        main->getSession().getMidi().requestSnapshotList();
        settle();
        EXPECT_TRUE (flow().getDifference().isEmpty());
        EXPECT_TRUE (view().getMarks().isEmpty());
        EXPECT_EQ (panel().getSummary(), "The file and the controller hold the same snapshots.");
        EXPECT_FALSE (panel().getRestoreButton().isEnabled());

        platform.dialogs.asked.clear();
        ReceivedRequests::take (controller);
        // Called directly, because the button is disabled. It shows a message and sends nothing.
        flow().restoreChosen();
        const auto messages = platform.dialogs.messages();
        ASSERT_EQ (messages.size(), 1);
        EXPECT_TRUE (messages[0].endsWith ("Nothing was sent.")) << messages[0];
        EXPECT_TRUE (ReceivedRequests::take (controller).isEmpty());
    }

    // The controller's list read again unchanged leaves the grid alone: an
    // editor open on the file's snapshot stays open.
    TEST_F (SnapshotCompare, AListReadAgainUnchangedKeepsAnOpenEditor)
    {
        // This opens the editor on slot 1, the place the file renamed.
        view().openEditor (1);
        ASSERT_TRUE (view().detail.isVisible());
        main->getSession().getMidi().requestSnapshotList();
        settle();
        EXPECT_TRUE (view().detail.isVisible());
        EXPECT_EQ (marks(), juce::StringArray ({ "1 Renamed", "2 Removed" }));

        // A change of the difference shows at once, even so.
        controller.getState().setSnapshot (0, 1, { "Verse A", "529DEC" });
        main->getSession().getMidi().requestSnapshotList();
        settle();
        EXPECT_EQ (marks(), juce::StringArray ({ "2 Removed" }));
    }

    // Without the controller's snapshots there is nothing to compare with.
    TEST (SnapshotCompareUnplugged, SaysTheControllerIsNotRead)
    {
        VirtualMidiPortSystem ports;
        TestPlatform platform { ports };
        // The ports are never plugged in, so the controller's list is never read.
        MainComponent main (platform);
        main.getSession().stopPolling();
        juce::TemporaryFile file (".qsn");
        ASSERT_TRUE (file.getFile().replaceWithText (fileText));
        platform.dialogs.filesToOpen.push_back (file.getFile());
        // Without a window the click is triggered directly, and the pump then lets the open
        // finish.
        main.getSnapshotView().getOpenBackupButton().triggerClick();
        MessagePump::runFor (30);
        ASSERT_TRUE (main.getSnapshotView().getCompareButton().isVisible());

        platform.dialogs.asked.clear();
        main.getSnapshotView().getCompareButton().triggerClick();
        MessagePump::runFor (30);
        // Compare refuses to start, and the message says why.
        EXPECT_FALSE (main.getSnapshotCompareFlow().isComparing());
        const auto messages = platform.dialogs.messages();
        ASSERT_EQ (messages.size(), 1);
        EXPECT_TRUE (messages[0].startsWith ("The controller's snapshots have not been read yet.")) << messages[0];
        EXPECT_TRUE (main.getSnapshotView().getMarks().isEmpty());
    }
}
