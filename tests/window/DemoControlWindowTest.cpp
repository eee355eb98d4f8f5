/*
 * Drags the "Intro" snapshot tile to slot 21 on the "Snapshots" tab, then checks how the "Control"
 * tab shows the move request and its Ack, by reading the demo's screen report and trace. The
 * controller holds its answer back, so the request first shows "Waiting". It then shows "Ack" with
 * a round trip no shorter than that delay. showTab switches tabs; findMove picks the request row
 * and its Ack out of each report.
 */
#include "snapshots/SnapshotLibrarian.h"
#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    const juce::String table { "Control frames" }, moveName { "Move snapshot 1-01 to 1-21" };
    // These are column indexes into each six-cell row; findMove skips rows of any other width, so
    // they stay in range.
    enum Cell { timeCell, directionCell, commandCell, sizeCell, answerCell, roundTripCell };

    // False when the report has no such tab, the click fails, or the tab is not marked current
    // within ten seconds.
    bool showTab (DemoRun& run, const juce::String& name)
    {
        const auto tab = run.screen->tab (name);
        return tab.has_value() && run.clickOnScreen (tab->bounds.getCentre())
            && run.screen->waitUntil ([&] (const DemoScreen& s) { const auto t = s.tab (name); return t && t->current; }, 10000);
    }

    // The control table's row of the move as the window shows it, and the first Ack shown after it.
    struct MoveRows
    {
        std::optional<DemoScreen::Row> request, ack;
    };

    MoveRows findMove (const DemoScreen& screen)
    {
        MoveRows found;
        // Rows come top to bottom. Each row naming the move starts over with no Ack, so the last
        // such row wins, and only the first controller Ack below it is kept.
        for (const auto& row : screen.rows (table))
        {
            if (row.cells.size() != 6)
                continue;
            if (row.cells[commandCell] == moveName)
                found = { row, std::nullopt };
            else if (found.request && ! found.ack && row.cells[directionCell] == "From controller" && row.cells[commandCell] == "Ack")
                found.ack = row;
        }
        return found;
    }

    // A snapshot dragged on the "Snapshots" tab shows on the "Control" tab as
    // its request, marked waiting while the controller holds its answer back,
    // then with the Ack beside it after a round trip no shorter than the delay.
    TEST (DemoControlWindow, AMoveShowsWaitingThenItsAckAndRoundTrip)
    {
        constexpr int answerDelayMs = 1500;
        // The delay plus a 400 ms margin must still fall inside the move's own timeout, so the
        // Ack, not the timeout, ends the move.
        static_assert (answerDelayMs + 400 < (int) SnapshotLibrarian::answerTimeoutMs, "answered before the move gives up");
        DemoRun run;
        ASSERT_TRUE (run.startConnected ({ "--answer-delay-ms=" + juce::String (answerDelayMs) }));

        // Showing the tab should bring one more list answer from the controller; this count is the
        // baseline.
        const auto lists = run.trace->count ("dev>app 01 05 ");
        ASSERT_TRUE (showTab (run, "Snapshots"));
        ASSERT_TRUE (run.trace->waitForCount ("dev>app 01 05 ", lists + 1, 20000));

        // Bank 1 as the demo's controller starts: "Intro" in slot 1, "Verse A" in 2, "Chorus 2" in 7.
        std::map<juce::String, juce::Rectangle<int>> tiles;
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s)
        {
            tiles.clear();
            for (const auto& tile : s.tiles ("Snapshot"))
                tiles[tile.name] = tile.bounds;
            return tiles.count ("Intro") > 0 && tiles.count ("Verse A") > 0 && tiles.count ("Chorus 2") > 0;
        }, 10000));

        const auto origin = run.windowOrigin();
        // Column pitch comes from slots 1 and 2, and row pitch from slots 1 and 7, which sit one
        // row apart when a row holds six slots.
        const juce::Point<int> step { tiles["Verse A"].getX() - tiles["Intro"].getX(), tiles["Chorus 2"].getY() - tiles["Intro"].getY() };
        const auto from = tiles["Intro"].getCentre() - origin;
        // Slot 21 is index 20: 20 % 6 = 2 columns and 20 / 6 = 3 rows on from slot 1, in window
        // coordinates because the origin was taken off.
        const auto to = from + juce::Point<int> (step.x * (20 % 6), step.y * (20 / 6));
        const auto id = juce::String ((juce::int64) *run.window);
        juce::String moves;
        for (int i = 1; i <= 12; ++i)
        {
            // These are twelve even steps, e.g. with to - from = (120, 240), step 1 lands (10, 20)
            // past the start and step 12 on the target.
            const auto p = from + (to - from) * i / 12;
            moves << " mousemove --window " << id << " " << p.x << " " << p.y;
        }
        ASSERT_EQ (WindowTestSupport::runOnDisplay (run.display, "xdotool mousemove --window " + id + " " + juce::String (from.x) + " "
                                                                     + juce::String (from.y) + " mousedown 1" + moves + " mouseup 1").first, 0);
        ASSERT_TRUE (run.trace->waitForCount ("app>dev 06 06 ", 1, 10000)) << run.trace->text();

        ASSERT_TRUE (showTab (run, "Control"));
        MoveRows shown;
        // This waits only as long as the answer delay, since after that the Ack may already have
        // replaced "Waiting".
        const bool waiting = run.screen->waitUntil ([&] (const DemoScreen& s)
        {
            shown = findMove (s);
            return shown.request && shown.request->cells[answerCell] == "Waiting";
        }, answerDelayMs);
        ASSERT_TRUE (waiting) << run.screen->lastBlock().joinIntoString ("\n");
        EXPECT_EQ (run.trace->count ("dev>app 7E 01 "), 0) << "no Ack yet";
        EXPECT_EQ (shown.request->cells[directionCell], "To controller");
        EXPECT_EQ (shown.request->cells[sizeCell], "11");
        EXPECT_EQ (shown.request->cells[roundTripCell], "");

        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s)
        {
            shown = findMove (s);
            return shown.request && shown.request->cells[answerCell] != "Waiting";
        }, answerDelayMs + 10000)) << run.screen->lastBlock().joinIntoString ("\n");

        EXPECT_EQ (shown.request->cells[answerCell], "Ack");
        EXPECT_TRUE (shown.request->cells[roundTripCell].endsWith (" ms")) << shown.request->cells[roundTripCell];
        // getIntValue reads the leading number of a cell such as "1523 ms".
        const auto roundTripMs = shown.request->cells[roundTripCell].getIntValue();
        EXPECT_GE (roundTripMs, answerDelayMs) << "the controller held the answer back that long";
        EXPECT_LT (roundTripMs, answerDelayMs + 5000);
        EXPECT_GE (run.trace->count ("dev>app 7E 01 "), 1);

        // The Ack itself shows below, as a frame from the controller.
        ASSERT_TRUE (shown.ack.has_value()) << run.screen->lastBlock().joinIntoString ("\n");
        EXPECT_EQ (shown.ack->cells[sizeCell], "7");
        // The time cells parse as integers, so their difference, request to Ack, must cover the
        // held-back delay.
        EXPECT_GE (shown.ack->cells[timeCell].getIntValue() - shown.request->cells[timeCell].getIntValue(), answerDelayMs);
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-control-move-acked");
    }
}
