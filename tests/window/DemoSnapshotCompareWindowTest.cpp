/*
 * Tests the demo's snapshot compare and restore through its window on a display of its own. The
 * test starts the demo connected, passes the backup's path with --choose-file and answers yes with
 * --confirm. It takes the controller's snapshots from the trace, writes a backup that differs from
 * them in three places, then opens it and compares it by clicks. Next it moves between banks with
 * the keyboard and restores bank 1. It checks the screen report, the traced requests and the
 * stored lists that follow. Each step waits on a fresh screen report, and failures print that
 * report through shown().
 */
#include "snapshots/SnapshotDifference.h"
#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    // The same name serves as the file in the demo's folder and inside the expected labels "File:
    // …" and "Restored bank 1 of …".
    const juce::String fileName { "compare.qsn" };
    // Prefixes of traced lines, counted before and after the restore. The test expects each count
    // to rise by exactly one.
    const juce::String writeRequest { "app>dev 04 06 " }, clearRequest { "app>dev 05 06 " };

    // The last report as one string, printed with failure messages.
    juce::String shown (const DemoRun& run)
    {
        return run.screen->lastBlock().joinIntoString ("\n");
    }

    // The names of the tiles shown.
    std::set<juce::String> tileNames (const DemoScreen& screen)
    {
        // Kept as a set: a repeated name counts once and the order on screen is ignored, so the
        // result can be compared with namesInBank().
        std::set<juce::String> names;
        for (const auto& tile : screen.tiles ("Snapshot"))
            names.insert (tile.name);
        return names;
    }

    // Banks are zero-based here: bank 0 is the one the window calls "Bank 1".
    std::set<juce::String> namesInBank (const SnapshotList& list, int bank)
    {
        std::set<juce::String> names;
        for (const auto& record : list.getRecords())
            if (record.bankNumber == bank)
                names.insert (record.name);
        return names;
    }

    // The demo's factory snapshots in a backup that differs from them in three
    // places: 1-02 renamed, 1-06 left empty (two in bank 1) and 2-05 added.
    // Compared, then bank 1 alone restored, through the window.
    TEST (DemoSnapshotCompare, MarksThreeDifferencesAndRestoresOneBank)
    {
        // The folder is the demo's own and is removed at the end, so the backup file needs no
        // cleanup.
        DemoRun run;
        const auto file = run.folder.getChildFile (fileName);
        // Starting connected also turns on the screen report and the store trace, so run.screen
        // and run.trace can be used from here on.
        ASSERT_TRUE (run.startConnected ({ "--choose-file=" + file.getFullPathName(), "--confirm=yes" })) << shown (run);

        const auto tab = run.screen->tab ("Snapshots");
        ASSERT_TRUE (tab.has_value());
        ASSERT_TRUE (run.clickOnScreen (tab->bounds.getCentre()));
        // "Verse A" is the factory name at 1-02, so its tile shows that the grid holds the
        // controller's bank 1.
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return tileNames (s).count ("Verse A") == 1; }, 10000)) << shown (run);
        // The latest stored list in the trace stands for the controller's contents, and the backup
        // starts as a copy of it.
        const auto factory = run.trace->lastStore();
        ASSERT_TRUE (factory.has_value());
        // Bank and place are zero-based: (0, 5) is the place the window and the expected
        // descriptions call 1-06.
        ASSERT_NE (factory->findInList (0, 5), nullptr) << "the factory's Bridge is at 1-06";

        SnapshotList backup = *factory;
        // From the expected "1-02 renamed" and the test's account of 2-05, the braces give the
        // place before the bank, the reverse of find() and remove(). So { 1, 0, … } is 1-02,
        // keeping its colour, and { 4, 1, … } is 2-05.
        backup.store ({ 1, 0, factory->find (0, 1).color, "Verse C" });
        backup.remove (0, 5);
        backup.store ({ 4, 1, "529DEC", "New Pad" });
        ASSERT_TRUE (file.replaceWithText (backup.toJsonArray()));

        // Open the file and compare.
        const auto open = run.screen->button (juce::String::fromUTF8 ("Open backup\xe2\x80\xa6"));
        ASSERT_TRUE (open.has_value());
        ASSERT_TRUE (run.clickOnScreen (open->getCentre()));
        // Waiting for both the file label and a "Verse C" tile ensures the grid shows the backup,
        // not the controller, before the compare.
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s)
                                            {
                                                return s.label ("File: " + fileName) && tileNames (s).count ("Verse C") == 1;
                                            }, 10000)) << shown (run);
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.button ("Compare with controller").has_value(); }, 5000));
        ASSERT_TRUE (run.clickOnScreen (run.screen->button ("Compare with controller")->getCentre()));

        // Bank 1's two marks, each on its cell: on "Verse C"'s tile, and on the empty cell right of "Verse B".
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.label ("Renamed") && s.label ("Removed"); }, 10000)) << shown (run);
        // Tile bounds by name, all from one report. When a name repeats, the last tile wins.
        std::map<juce::String, juce::Rectangle<int>> tiles;
        for (const auto& t : run.screen->tiles ("Snapshot"))
            tiles[t.name] = t.bounds;
        const auto renamed = *run.screen->label ("Renamed"), removed = *run.screen->label ("Removed");
        EXPECT_TRUE (tiles["Verse C"].contains (renamed)) << renamed.toString() << " on " << tiles["Verse C"].toString();
        // The column step is Verse B's x minus Chorus's x. Moving Verse B's bounds right by that
        // step gives the emptied 1-06 cell, whose tile has no name to look it up by.
        const auto step = tiles["Verse B"].getX() - tiles["Chorus"].getX();
        EXPECT_TRUE (tiles["Verse B"].translated (step, 0).contains (removed)) << removed.toString();
        EXPECT_FALSE (run.screen->label ("Added").has_value()) << "bank 2's mark is not on bank 1";
        // The counts follow from the backup: 1-02 and 1-06 in bank 1, 2-05 in bank 2, so three
        // places in two banks.
        EXPECT_TRUE (run.screen->label ("Bank 1 (2 differences)").has_value());
        EXPECT_TRUE (run.screen->button ("Bank 2: 1 difference").has_value()) << "the list counts bank 2";
        EXPECT_TRUE (run.screen->label ("3 places differ in 2 banks.").has_value());

        // Bank 2 with the keyboard: its one mark.
        ASSERT_TRUE (run.tabTo ("Bank 1 (2 differences)")) << shown (run);
        // The focus is on the bank 1 entry, so Down moves to bank 2.
        ASSERT_TRUE (run.keys ("Down"));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s)
                                            {
                                                // Bank 2 is showing only when its "Added" mark is
                                                // there, bank 1's "Renamed" mark is gone, and the
                                                // "New Pad" tile appears.
                                                return s.label ("Added") && ! s.label ("Renamed") && tileNames (s).count ("New Pad") == 1;
                                            }, 10000)) << shown (run);
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-snapshot-compare-bank-2");
        ASSERT_TRUE (run.keys ("Up"));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.label ("Renamed").has_value(); }, 10000));
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-snapshot-compare-bank-1");

        // Tick bank 1 and restore it; --confirm=yes answers the question.
        const auto storesBefore = run.trace->stores().size();
        // Each new store is diffed against the one before it, so at least one earlier store must
        // exist for the first new one.
        ASSERT_GE (storesBefore, 1u);
        const auto writesBefore = run.trace->count (writeRequest), clearsBefore = run.trace->count (clearRequest);
        // Clicking bank 1's entry ticks it, and only then does the restore button appear.
        ASSERT_TRUE (run.clickOnScreen (run.screen->button ("Bank 1: 2 differences")->getCentre()));
        const auto restoreChosen = juce::String::fromUTF8 ("Restore chosen\xe2\x80\xa6");
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { return s.button (restoreChosen).has_value(); }, 5000)) << shown (run);
        ASSERT_TRUE (run.clickOnScreen (run.screen->button (restoreChosen)->getCentre()));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s)
                                            {
                                                return s.has ("screen label \"Restored bank 1 of " + fileName + ": 2 of 2 changes made.\"");
                                            }, 20000)) << shown (run);

        // One write and one clear, and the stores they left changed exactly 1-02 and 1-06.
        EXPECT_EQ (run.trace->count (writeRequest) - writesBefore, 1);
        EXPECT_EQ (run.trace->count (clearRequest) - clearsBefore, 1);
        const auto stores = run.trace->stores();
        ASSERT_GT (stores.size(), storesBefore);
        juce::StringArray changed;
        // The exact array check below also fails if any other place changed at any step, or if the
        // changes come in another order.
        for (auto i = storesBefore; i < stores.size(); ++i)
        {
            const SnapshotDifference change (stores[i], stores[i - 1]);
            for (const auto& place : change.getPlaces())
                changed.add (SnapshotDifference::describe (place));
        }
        EXPECT_EQ (changed, juce::StringArray ({ "1-02 renamed \"Verse A\" to \"Verse C\"", "1-06 removed \"Bridge\"" }));

        // The controller holds the backup in bank 1 and what it held elsewhere.
        const auto after = run.trace->lastStore();
        ASSERT_TRUE (after.has_value());
        // Bank 0 must match the backup and every other bank the factory contents. The message
        // prints bank + 1 to match the window's numbers.
        for (int bank = 0; bank < SnapshotList::numBanks; ++bank)
            EXPECT_EQ (namesInBank (*after, bank), namesInBank (bank == 0 ? backup : *factory, bank)) << "bank " << bank + 1;

        // Only bank 2's difference is left, and the grid of the controller shows the same.
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.label ("1 place differs in 1 bank.").has_value(); }, 10000))
            << shown (run);
        // After the restore, only bank 2's difference is left, and the window goes back to the
        // controller's grid.
        ASSERT_TRUE (run.clickOnScreen (run.screen->button ("Back to controller")->getCentre()));
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s)
                                            {
                                                // Bank 1 of the controller now has the backup's
                                                // names, and no compare marks remain.
                                                return s.label ("Controller") && tileNames (s) == namesInBank (backup, 0) && ! s.label ("Renamed");
                                            }, 10000)) << shown (run);
        // Bank 2 of the controller, untouched by the restore, still shows the factory names.
        ASSERT_TRUE (run.tabTo ("Bank 1")) << shown (run);
        ASSERT_TRUE (run.keys ("Down"));
        EXPECT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s)
                                            {
                                                return s.label ("Bank 2") && tileNames (s) == namesInBank (*factory, 1);
                                            }, 10000)) << shown (run);

        // A clean exit with status 0 and nothing on standard error.
        const auto status = run.closeAndWait (20000);
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
