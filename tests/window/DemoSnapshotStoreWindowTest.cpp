#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    const juce::String listAnswer { "dev>app 01 05 " }, ack { "dev>app 7E 01 " }, moveRequest { "app>dev 06 06 " };

    // Where the grid's cells lie on the screen, taken from the tiles of bank 1
    // as the demo's controller starts: "Intro" in slot 1, "Verse A" in 2 and
    // "Chorus 2" in 7 (the first of the second row).
    struct Cells
    {
        juce::Rectangle<int> first;
        juce::Point<int> step;

        juce::Rectangle<int> operator[] (int slot) const { return first + juce::Point<int> (step.x * (slot % 6), step.y * (slot / 6)); }

        static std::optional<Cells> fromBankOne (const DemoScreen& screen)
        {
            std::map<juce::String, juce::Rectangle<int>> shown;
            for (const auto& tile : screen.tiles ("Snapshot"))
                shown[tile.name] = tile.bounds;
            if (shown.count ("Intro") == 0 || shown.count ("Verse A") == 0 || shown.count ("Chorus 2") == 0)
                return std::nullopt;
            return Cells { shown["Intro"], { shown["Verse A"].getX() - shown["Intro"].getX(), shown["Chorus 2"].getY() - shown["Intro"].getY() } };
        }
    };

    // Which slot of the shown bank each tile lies on, by name; -1 for one
    // between cells. The grid rounds each cell on its own, so a cell lies a
    // pixel or two off a whole number of steps.
    std::map<juce::String, int> shownSlots (const DemoScreen& screen, const Cells& cells)
    {
        std::map<juce::String, int> slots;
        for (const auto& tile : screen.tiles ("Snapshot"))
        {
            const auto offset = (tile.bounds.getCentre() - cells.first.getCentre()).toFloat();
            const auto column = juce::roundToInt (offset.x / (float) cells.step.x), row = juce::roundToInt (offset.y / (float) cells.step.y);
            const auto off = offset - juce::Point<float> ((float) (column * cells.step.x), (float) (row * cells.step.y));
            const bool onCell = column >= 0 && column < 6 && row >= 0 && row < 6 && std::abs (off.x) <= 3.0f && std::abs (off.y) <= 3.0f;
            slots[tile.name] = onCell ? row * 6 + column : -1;
        }
        return slots;
    }

    // The records of one bank of a list, by name, and their slots.
    std::map<juce::String, int> storedSlots (const SnapshotList& list, int bank)
    {
        std::map<juce::String, int> slots;
        for (const auto& record : list.getRecords())
            if (record.bankNumber == bank)
                slots[record.name] = record.slot;
        return slots;
    }

    std::string describe (const std::map<juce::String, int>& slots)
    {
        juce::StringArray parts;
        for (const auto& [name, slot] : slots)
            parts.add (name + "@" + juce::String (slot));
        return parts.joinIntoString (", ").toStdString();
    }

    // The demo on its "Snapshots" tab, bank 1 read and shown.
    // Snapshots are named by where they are: a map of name to slot.
    struct SnapshotsTab
    {
        DemoRun run;
        Cells cells;

        bool open (const juce::StringArray& arguments)
        {
            if (! run.startConnected (arguments))
                return false;
            if (! showTab ("Snapshots"))
                return false;
            std::optional<Cells> found;
            run.screen->waitUntil ([&] (const DemoScreen& s) { found = Cells::fromBankOne (s); return found.has_value(); }, 10000);
            if (! found)
                return false;
            cells = *found;
            return true;
        }

        // Clicks the tab and waits until it is shown and, for "Snapshots", the list read.
        bool showTab (const juce::String& name)
        {
            const auto lists = run.trace->count (listAnswer);
            const auto tab = run.screen->tab (name);
            return tab.has_value() && run.clickOnScreen (tab->bounds.getCentre())
                && run.screen->waitUntil ([&] (const DemoScreen& s) { const auto t = s.tab (name); return t && t->current; }, 10000)
                && (name != "Snapshots" || run.trace->waitForCount (listAnswer, lists + 1, 10000));
        }

        // Drags a tile of the shown bank onto another cell, with the real pointer in steps.
        bool drag (int fromSlot, int toSlot)
        {
            return run.dragOnScreen (cells[fromSlot].getCentre(), cells[toSlot].getCentre());
        }

        // Waits until the controller holds, and the window shows, exactly these
        // snapshots in the bank (shown as bank + 1).
        ::testing::AssertionResult holdsAndShows (int bank, const std::map<juce::String, int>& expected)
        {
            const auto same = [&]
            {
                const auto store = run.trace->lastStore();
                return store && storedSlots (*store, bank) == expected && shownSlots (*run.screen, cells) == expected
                    && run.screen->has ("screen label \"Bank " + juce::String (bank + 1) + "\"");
            };
            if (WindowTestSupport::waitFor (same, 10000))
                return ::testing::AssertionSuccess();

            const auto store = run.trace->lastStore();
            return ::testing::AssertionFailure() << "expected " << describe (expected) << "\n  stored: "
                                                 << (store ? describe (storedSlots (*store, bank)) : std::string ("nothing traced"))
                                                 << "\n  shown:  " << describe (shownSlots (*run.screen, cells));
        }
    };

    juce::String recordJson (int bank, int slot, const juce::String& name, const juce::String& colour)
    {
        return "{\"slot\":" + juce::String (slot) + ",\"name\":\"" + name + "\",\"bankNumber\":" + juce::String (bank)
             + ",\"color\":\"" + colour + "\"}";
    }

    // Bank 8 (7 on the wire), through the window: choose it with the keyboard,
    // move a snapshot, rename one, undo both, restore a backup and undo the
    // restore. After each answer the controller holds, and the window shows,
    // the same snapshots in the same places of that bank.
    TEST (DemoSnapshotBank, ChangesUndoAndRestoreOutsideTheFirstBank)
    {
        constexpr int bank = 7;
        SnapshotsTab app;
        app.run.folder.getChildFile ("backup.qsn")
            .replaceWithText ("[" + recordJson (bank, 0, "Restored First", "529DEC") + "," + recordJson (bank, 35, "Restored Last", "F45C51")
                              + "," + recordJson (11, 35, "Panic Reset", "F45C51") + "]");
        ASSERT_TRUE (app.open ({ "--choose-file=backup.qsn" })) << app.run.screen->lastBlock().joinIntoString ("\n");
        auto& run = app.run;
        const auto factory = run.trace->lastStore();
        ASSERT_TRUE (factory.has_value()) << "the controller's store is traced";
        const auto factoryBank = storedSlots (*factory, bank);
        ASSERT_EQ (describe (factoryBank), "Club Set@6, Festival Set@5");

        // Bank 8 with the keyboard: the bank selector (named by what it shows), then Down seven times.
        ASSERT_TRUE (run.tabTo ("Bank 1")) << run.screen->lastBlock().joinIntoString ("\n");
        ASSERT_TRUE (run.keys ("Down Down Down Down Down Down Down"));
        ASSERT_TRUE (app.holdsAndShows (bank, factoryBank));
        ASSERT_TRUE (run.trace->waitForCount ("app>dev 7E 04 1", 1, 5000));

        // Move "Festival Set" from slot 6 to the empty slot 21.
        ASSERT_TRUE (app.drag (5, 20));
        ASSERT_TRUE (run.trace->waitForCount (moveRequest, 1, 5000));
        auto moved = factoryBank;
        moved["Festival Set"] = 20;
        EXPECT_TRUE (app.holdsAndShows (bank, moved));

        // Rename "Club Set" in its editor: click, the name field, type, Save.
        const auto acks = run.trace->count (ack);
        ASSERT_TRUE (run.clickOnScreen (app.cells[6].getCentre()));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.button ("Save").has_value(); }, 5000));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.label ("Club Set").has_value(); }, 5000));
        ASSERT_TRUE (run.clickOnScreen (run.screen->label ("Club Set")->getCentre()));
        ASSERT_TRUE (WindowTestSupport::runOnDisplay (run.display, "xdotool key ctrl+a").first == 0);
        ASSERT_TRUE (run.type ("Club Night"));
        ASSERT_TRUE (run.clickOnScreen (run.screen->button ("Save")->getCentre()));
        ASSERT_TRUE (run.trace->waitForCount (ack, acks + 1, 5000));
        auto renamed = moved;
        renamed.erase ("Club Set");
        renamed["Club Night"] = 6;
        EXPECT_TRUE (app.holdsAndShows (bank, renamed));

        // Ctrl+Z twice: the rename, then the move, each answered before the next.
        ASSERT_TRUE (run.keys ("ctrl+z"));
        EXPECT_TRUE (app.holdsAndShows (bank, moved));
        ASSERT_TRUE (run.keys ("ctrl+z"));
        EXPECT_TRUE (app.holdsAndShows (bank, factoryBank));
        EXPECT_EQ (run.trace->count (moveRequest), 2);

        // Restore the backup: the controller then holds exactly the file's snapshots.
        const auto restore = run.screen->button (juce::String::fromUTF8 ("Restore\xe2\x80\xa6"));
        ASSERT_TRUE (restore.has_value());
        ASSERT_TRUE (run.clickOnScreen (restore->getCentre()));
        const auto confirmation = run.x.waitForWindow ("Restore snapshots", 10000);
        ASSERT_TRUE (confirmation.has_value());
        ASSERT_TRUE (run.keys ("Return", confirmation));
        EXPECT_TRUE (app.holdsAndShows (bank, { { "Restored First", 0 }, { "Restored Last", 35 } }));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.has ("screen label \"Restored backup.qsn: "); }, 20000));
        const auto restored = run.trace->lastStore();
        ASSERT_TRUE (restored.has_value());
        EXPECT_EQ (restored->getRecords().size(), 3) << "the store holds the file and nothing else";
        EXPECT_EQ (describe (storedSlots (*restored, 11)), "Panic Reset@35");

        // Ctrl+Z undoes the whole restore: the store is the factory's again.
        ASSERT_TRUE (run.keys ("ctrl+z"));
        EXPECT_TRUE (app.holdsAndShows (bank, factoryBank));
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { const auto s = run.trace->lastStore(); return s && s->holdsSameAs (*factory); }, 20000))
            << describe (storedSlots (*run.trace->lastStore(), 0));

        const auto status = run.closeAndWait (20000);
        EXPECT_EQ (status.value_or (-1), 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}

namespace
{
    const juce::String historyLost { "screen label \"The controller's snapshots changed; nothing is left to undo.\"" };

    // Snapshots captured at the controller's front panel: with nothing to undo
    // the strip says nothing; after a move it says the history is gone, and
    // Ctrl+Z then sends nothing to the controller.
    TEST (DemoSnapshotStore, TheStripSaysWhenTheControllersChangeLeavesNothingToUndo)
    {
        SnapshotsTab app;
        ASSERT_TRUE (app.open ({})) << app.run.screen->lastBlock().joinIntoString ("\n");
        auto& run = app.run;
        const auto shownIn = [&] (const juce::String& name, int slot)
        {
            return run.screen->waitUntil ([&] (const DemoScreen& s)
                                          {
                                              const auto slots = shownSlots (s, app.cells);
                                              const auto found = slots.find (name);
                                              return found != slots.end() && found->second == slot;
                                          }, 10000);
        };

        run.command ("capture 1 31 529DEC Captured One");
        ASSERT_TRUE (shownIn ("Captured One", 30)) << describe (shownSlots (*run.screen, app.cells));
        EXPECT_FALSE (run.screen->has (historyLost)) << "nothing was there to undo";

        const auto acks = run.trace->count (ack);
        ASSERT_TRUE (app.drag (0, 20));
        ASSERT_TRUE (run.trace->waitForCount (moveRequest, 1, 5000));
        ASSERT_TRUE (run.trace->waitForCount (ack, acks + 1, 5000));
        ASSERT_TRUE (shownIn ("Intro", 20));

        run.command ("capture 1 32 03A598 Captured Two");
        EXPECT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.has (historyLost); }, 10000))
            << run.screen->lastBlock().joinIntoString ("\n");
        EXPECT_TRUE (shownIn ("Captured Two", 31));
        EXPECT_TRUE (shownIn ("Intro", 20));
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-snapshot-history-lost");

        // Ctrl+Z, then the tab is left and shown again, which reads the list: a
        // move Ctrl+Z sent would reach the controller before that request.
        const auto reads = run.trace->count ("app>dev 02 05 ");
        ASSERT_TRUE (run.keys ("ctrl+z"));
        ASSERT_TRUE (app.showTab ("Logs"));
        ASSERT_TRUE (app.showTab ("Snapshots"));
        ASSERT_TRUE (run.trace->waitForCount ("app>dev 02 05 ", reads + 1, 5000));
        EXPECT_EQ (run.trace->count (moveRequest), 1) << "Ctrl+Z undid nothing";
        EXPECT_TRUE (shownIn ("Intro", 20));

        const auto status = run.closeAndWait (20000);
        EXPECT_EQ (status.value_or (-1), 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
