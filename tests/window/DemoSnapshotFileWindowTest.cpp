#include "snapshots/SnapshotBackup.h"
#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    const juce::String fileName { "Snapshots 2026-12-15.qsn" };
    const juce::String fileLabel { "screen label \"File: " + fileName + "\"" };
    const juce::String openButton { juce::String::fromUTF8 ("Open backup\xe2\x80\xa6") };

    // The tiles shown, by name, with their bounds on the screen.
    std::map<juce::String, juce::Rectangle<int>> shownTiles (const DemoScreen& screen)
    {
        std::map<juce::String, juce::Rectangle<int>> tiles;
        for (const auto& tile : screen.tiles ("Snapshot"))
            tiles[tile.name] = tile.bounds;
        return tiles;
    }

    // The demo without its controller, a backup file beside it that every
    // "open" chooser answers with.
    struct UnpluggedWithBackup
    {
        DemoRun run;
        juce::File file { run.folder.getChildFile (fileName) };
        // Cell 0's bounds and the step to the next column and row, from the file's tiles.
        juce::Rectangle<int> firstCell;
        juce::Point<int> step;

        juce::Rectangle<int> cell (int slot) const { return firstCell + juce::Point<int> (step.x * (slot % 6), step.y * (slot / 6)); }

        bool start()
        {
            return file.replaceWithText (R"([{"slot":0,"bankNumber":0,"name":"Intro","color":"FFFFFF"},
                                            {"slot":1,"bankNumber":0,"name":"Verse A","color":"529DEC"},
                                            {"slot":6,"bankNumber":0,"name":"Chorus 2","color":"C44795"},
                                            {"slot":35,"bankNumber":11,"name":"Panic Reset","color":"F45C51"}])")
                && run.startObserved ({ "--unplugged", "--choose-file=" + file.getFullPathName() })
                && run.screen->waitUntil ([] (const DemoScreen& s) { return s.tab ("Snapshots").has_value(); }, 10000)
                && run.clickOnScreen (run.screen->tab ("Snapshots")->bounds.getCentre())
                && run.screen->waitUntil ([] (const DemoScreen& s) { return s.has ("screen label \"Controller\"") && s.button (openButton); }, 10000);
        }

        // Presses "Open backup..." and waits for the file's tiles.
        bool openFile()
        {
            const auto open = run.screen->button (openButton);
            if (! open || ! run.clickOnScreen (open->getCentre()))
                return false;
            return run.screen->waitUntil ([] (const DemoScreen& s)
                                          {
                                              const auto tiles = shownTiles (s);
                                              return s.has (fileLabel) && tiles.count ("Verse A") == 1 && tiles.count ("Chorus 2") == 1;
                                          }, 10000);
        }

        // Where the grid's cells lie, from "Verse A" (slot 1) and "Chorus 2" (slot 6)
        // as the file places them.
        void measureCells()
        {
            const auto tiles = shownTiles (*run.screen);
            const auto verse = tiles.at ("Verse A"), chorus = tiles.at ("Chorus 2");
            step = { verse.getX() - chorus.getX(), chorus.getY() - verse.getY() };
            firstCell = chorus.translated (0, -step.y);
        }

        // Whether the named tile lies on the cell (the grid rounds each cell on its own).
        bool shownAt (const juce::String& name, int slot) const
        {
            const auto tiles = shownTiles (*run.screen);
            const auto found = tiles.find (name);
            return found != tiles.end() && found->second.getCentre().getDistanceFrom (cell (slot).getCentre()) <= 3;
        }

        bool drag (int fromSlot, int toSlot)
        {
            return run.dragOnScreen (cell (fromSlot).getCentre(), cell (toSlot).getCentre());
        }

        bool press (const juce::String& buttonText)
        {
            const auto button = run.screen->button (buttonText);
            return button.has_value() && run.clickOnScreen (button->getCentre());
        }

        // The slot of the named snapshot of bank 1 in the file on disk; -1 when none.
        int savedSlotOf (const juce::String& name) const
        {
            juce::Array<SnapshotRecord> records;
            if (SnapshotBackup::read (file, records).failed())
                return -1;
            for (const auto& r : records)
                if (r.name == name && r.bankNumber == 0)
                    return r.slot;
            return -1;
        }
    };

    // Without the controller: open a backup, drag a snapshot to another cell,
    // try to quit (asked, kept), Save, go back to the controller's (empty)
    // snapshots, open the file again: the snapshot is where it was moved.
    TEST (DemoSnapshotFile, OpensMovesSavesAndReopensABackupWithoutTheController)
    {
        UnpluggedWithBackup app;
        ASSERT_TRUE (app.start()) << app.run.screen->lastBlock().joinIntoString ("\n");
        auto& run = app.run;
        ASSERT_TRUE (shownTiles (*run.screen).empty()) << "no controller, no snapshots";

        ASSERT_TRUE (app.openFile()) << run.screen->lastBlock().joinIntoString ("\n");
        app.measureCells();
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen&) { return app.shownAt ("Intro", 0); }, 5000))
            << run.screen->lastBlock().joinIntoString ("\n");

        ASSERT_TRUE (app.drag (0, 20));
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen&) { return app.shownAt ("Intro", 20) && app.shownAt ("Verse A", 1); }, 10000))
            << run.screen->lastBlock().joinIntoString ("\n");
        EXPECT_EQ (app.savedSlotOf ("Intro"), 0) << "only Save writes the file";

        // Closing now asks; "Keep editing" keeps the app and the edit.
        run.x.requestClose (*run.window);
        const auto question = run.x.waitForWindow ("Quit", 10000);
        ASSERT_TRUE (question.has_value());
        ASSERT_TRUE (run.x.pressKey (*question, "Escape"));
        ASSERT_TRUE (run.x.waitForWindowGone ("Quit", 10000));
        EXPECT_FALSE (run.demo->hasExited());
        EXPECT_TRUE (app.shownAt ("Intro", 20));

        ASSERT_TRUE (app.press ("Save"));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return app.savedSlotOf ("Intro") == 20; }, 10000)) << app.file.loadFileAsString();
        EXPECT_EQ (app.savedSlotOf ("Verse A"), 1);

        ASSERT_TRUE (app.press ("Back to controller"));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.has ("screen label \"Controller\"") && shownTiles (s).empty(); }, 10000))
            << run.screen->lastBlock().joinIntoString ("\n");

        ASSERT_TRUE (app.openFile());
        EXPECT_TRUE (run.screen->waitUntil ([&] (const DemoScreen&) { return app.shownAt ("Intro", 20) && app.shownAt ("Chorus 2", 6); }, 10000))
            << run.screen->lastBlock().joinIntoString ("\n");
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-snapshot-file-reopened");

        // Saved: the window closes without a question.
        const auto status = run.closeAndWait (20000);
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
