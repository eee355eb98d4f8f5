/*
 * Drives the demo's snapshot and preset tile editors with the keyboard alone, in a real window.
 * KeyboardOnlyDemo wraps a DemoRun: start connects the demo, gives its X window the keyboard focus
 * and waits until the demo reports a focused control. Each later step tabs to a control by its
 * accessible name, sends keys, and then waits on the reported screen (run.screen) or on the
 * protocol trace (run.trace). The focus ring is checked on captured window images with ringShare.
 * Each test ends by closing the window and expecting exit status 0 with nothing on standard error.
 */
#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The theme's focus colour, which the focused tile's outline is drawn in.
    const juce::Colour focusColour { 0xFFFFA500 };

    // Pixels of the tile's outer 3-pixel band in the focus colour, of all in the band.
    double ringShare (const juce::Image& image, juce::Rectangle<int> tile)
    {
        // Only pixels in the band are counted, so the result is a share of the band and does not
        // depend on the tile's inner content.
        int inColour = 0, all = 0;
        for (int y = tile.getY(); y < tile.getBottom(); ++y)
            for (int x = tile.getX(); x < tile.getRight(); ++x)
            {
                // The reduced rectangle holds every pixel more than 3 in from an edge, so only the
                // band is left; a 40 by 30 tile has 1200 pixels, 34 by 24 of them inside, giving a
                // band of 384.
                if (tile.reduced (3).contains (x, y))
                    continue;
                const auto p = image.getPixelAt (x, y);
                ++all;
                // A pixel counts when each of its channels is within 24 of the focus colour, which
                // allows for blending at the ring's edges.
                inColour += std::abs (p.getRed() - focusColour.getRed()) <= 24 && std::abs (p.getGreen() - focusColour.getGreen()) <= 24
                            && std::abs (p.getBlue() - focusColour.getBlue()) <= 24 ? 1 : 0;
            }
        // An empty rectangle gives 0 instead of dividing by zero, so it reads as showing no ring.
        return all > 0 ? (double) inColour / all : 0.0;
    }

    // The helpers use gtest's ASSERT macros, which return only from the helper itself, so each
    // test checks testing::Test::HasFatalFailure after the void helpers before it goes on.
    struct KeyboardOnlyDemo
    {
        DemoRun run;

        bool start()
        {
            // The steps short-circuit, so no keys are sent unless the window was focused with
            // --sync, and xdotool's exit status 0 is the sign it worked.
            return run.startConnected ({})
                && WindowTestSupport::runOnDisplay (run.display, "xdotool windowfocus --sync " + juce::String ((juce::int64) *run.window)).first == 0
                && run.screen->waitUntil ([] (const DemoScreen& s) { return s.focus().has_value(); }, 10000);
        }

        // Tab to the tab's button and Return, until the tab is shown.
        ::testing::AssertionResult showTab (const juce::String& name)
        {
            // Success needs all three steps and a tab that the screen report marks as current.
            if (run.tabTo (name) && run.keys ("Return")
                && run.screen->waitUntil ([&] (const DemoScreen& s) { const auto t = s.tab (name); return t && t->current; }, 10000))
                return ::testing::AssertionSuccess();
            // The failure message carries the current focus and the last 6000 characters of the
            // trace.
            return ::testing::AssertionFailure() << "the focus is on " << focusName() << "\n" << run.trace->text().getLastCharacters (6000);
        }

        // Returns "(nothing)" when the screen reports no focused control, so failure messages
        // always name something.
        juce::String focusName() const { const auto f = run.screen->focus(); return f ? f->name : juce::String ("(nothing)"); }

        // The focused tile (by its accessible name) shows its ring and the tile
        // after it none; Tab moves the ring to the next tile, Shift+Tab back.
        void expectFocusRingFollows (const juce::String& tile, const juce::String& nextTile)
        {
            ASSERT_TRUE (run.tabTo (tile)) << focusName();
            // Focus bounds are in screen coordinates and captures are of the window, so the
            // window's origin is taken off before the bounds are used on an image.
            const auto first = run.screen->focus()->bounds - run.windowOrigin();
            ASSERT_TRUE (run.keys ("Tab"));
            // The ring is looked at only after the report names the next tile, so the capture
            // cannot come from before the focus moved.
            ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { const auto f = s.focus(); return f && f->name == nextTile; }, 5000))
                << focusName();
            const auto second = run.screen->focus()->bounds - run.windowOrigin();

            // The image is kept outside the lambda so that the failure message and the screenshot
            // use the last capture that was checked.
            juce::Image image;
            const auto ringOn = [&] (juce::Rectangle<int> focused, juce::Rectangle<int> other)
            {
                image = run.x.capture (*run.window);
                // With a 384-pixel band, the focused tile needs at least 231 pixels in the focus
                // colour and the other tile at most 19.
                return ringShare (image, focused) > 0.6 && ringShare (image, other) < 0.05;
            };
            // The capture is repeated until the repaint shows the ring on the next tile and not on
            // the first one.
            EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return ringOn (second, first); }, 5000))
                << nextTile << " focused: " << ringShare (image, second) << " of its edge in the focus colour, " << tile << ": "
                << ringShare (image, first) << "; " << WindowTestSupport::saveScreenshot (image, "demo-tile-focus-ring").getFullPathName();
            // Shift+Tab must give the ring back to the first tile, with the two rectangles swapped
            // in the check.
            ASSERT_TRUE (run.keys ("shift+Tab"));
            ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { const auto f = s.focus(); return f && f->name == tile; }, 5000));
            EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return ringOn (first, second); }, 5000))
                << tile << " focused again: " << ringShare (image, first) << ", " << nextTile << ": " << ringShare (image, second);
        }

        // Return on the focused tile opens its editor with the focus in the
        // name, so that typing replaces the name at once.
        void openAndType (const juce::String& tile, const juce::String& newName)
        {
            ASSERT_TRUE (run.tabTo (tile)) << focusName();
            ASSERT_TRUE (run.keys ("Return"));
            // The editor counts as open once a "Save" button appears on the reported screen.
            ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.button ("Save").has_value(); }, 5000));
            // Nothing is clicked or selected first, so the typed text replaces the name only if
            // the editor opened with its name field focused.
            ASSERT_TRUE (run.type (newName));
            // Tab commits the typed name and moves on to the first swatch.
            ASSERT_TRUE (run.keys ("Tab"));
            // A label with the typed name appears only once the new name has replaced the old one.
            ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { return s.label (newName).has_value(); }, 5000))
                << "typed straight into the name field; the focus is on " << focusName();
        }

        // Tab from the editor's last control stays in the editor: the controls it
        // covers are out of reach while it is open.
        void expectTabStaysInTheEditor (const juce::String& shownName)
        {
            // Save is treated as the editor's last control, so Tab from it must wrap around within
            // the editor.
            ASSERT_TRUE (run.tabTo ("Save"));
            ASSERT_TRUE (run.keys ("Tab"));
            // The empty string lets a control with no accessible name pass, and shownName stands
            // for the name field as it now reads.
            const juce::StringArray editorControls { "", shownName, "White", "Red", "Orange", "Blue", "Green", "Purple", "Remove", "Cancel" };
            // The wait for the focus to leave Save comes first, so the list check reads where the
            // focus went and not Save itself.
            EXPECT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { const auto f = s.focus(); return f && f->name != "Save"; }, 5000));
            EXPECT_TRUE (editorControls.contains (focusName())) << "Tab from Save went to " << focusName() << ", under the editor";
        }

        ::testing::AssertionResult press (const juce::String& control, const juce::String& key = "Return")
        {
            // Fails when the control cannot be reached or the key cannot be sent; the default key
            // is Return, and swatches are pressed with space.
            if (run.tabTo (control) && run.keys (key))
                return ::testing::AssertionSuccess();
            // On failure only the "screen focus" lines of the trace are kept.
            juce::StringArray focusLines;
            for (const auto& line : juce::StringArray::fromLines (run.trace->text()))
                if (line.startsWith ("screen focus"))
                    focusLines.add (line);
            // Joins the last 15 of them: with 40 lines the start index is 25, and with fewer than
            // 15 jmax makes it 0.
            return ::testing::AssertionFailure() << "did not reach " << control << "; the focus went "
                                                 << focusLines.joinIntoString ("\n", juce::jmax (0, focusLines.size() - 15));
        }

        ::testing::AssertionResult editorClosed()
        {
            // The editor counts as closed once no "Save" button is reported.
            if (run.screen->waitUntil ([] (const DemoScreen& s) { return ! s.button ("Save").has_value(); }, 5000))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the editor is still open; the focus is on " << focusName() << "\n"
                                                 << run.screen->lastBlock().joinIntoString ("\n");
        }
    };

    // The snapshot editor with the keyboard alone: the focused tile shows its
    // ring, Return opens the editor, the name is typed, a swatch chosen with
    // Space, Save, Cancel and Remove pressed with Return. The controller's
    // store follows each.
    TEST (DemoTileEditorKeyboard, SnapshotTilesAndTheirEditor)
    {
        KeyboardOnlyDemo app;
        ASSERT_TRUE (app.start());
        auto& run = app.run;
        ASSERT_TRUE (app.showTab ("Snapshots"));
        // Waits for at least one controller line with this prefix before any tiles are looked at.
        ASSERT_TRUE (run.trace->waitForCount ("dev>app 01 05 ", 1, 10000));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return ! s.tiles ("Snapshot").empty(); }, 10000));

        app.expectFocusRingFollows ("1-01 Intro", "1-02 Verse A");
        // The helper's ASSERTs returned only from the helper, so the test stops here on its own.
        if (testing::Test::HasFatalFailure())
            return;

        app.openAndType ("1-01 Intro", "Opener");
        if (testing::Test::HasFatalFailure())
            return;
        // A swatch is chosen with space, not Return.
        ASSERT_TRUE (app.press ("Green", "space"));
        app.expectTabStaysInTheEditor ("Opener");
        ASSERT_TRUE (app.press ("Save"));
        ASSERT_TRUE (app.editorClosed());
        // After Save, a line with this prefix must appear before the store is read.
        ASSERT_TRUE (run.trace->waitForCount ("dev>app 7E 01 ", 1, 5000));
        // Reads slot 'slot' of list 0 from the last store in the trace, as name and colour text,
        // or "none" when there is no store or no record there.
        const auto stored = [&] (int slot) -> juce::String
        {
            const auto store = run.trace->lastStore();
            const auto* record = store ? store->findInList (0, slot) : nullptr;
            return record != nullptr ? record->name + " " + record->color : juce::String ("none");
        };
        // The typed name and the chosen swatch's colour text must both have reached the store.
        EXPECT_EQ (stored (0), "Opener 03A598");

        // Escape in the name puts it back and Tab goes on from there; Cancel
        // sends nothing: the next request is the removal.
        ASSERT_TRUE (run.tabTo ("1-01 Opener")) << app.focusName();
        ASSERT_TRUE (run.keys ("Return"));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.button ("Save").has_value(); }, 5000));
        ASSERT_TRUE (run.type ("Not This"));
        // Escape is meant to put back the name "Opener" and drop the typed "Not This".
        ASSERT_TRUE (run.keys ("Escape"));
        ASSERT_TRUE (run.keys ("Tab"));
        // After Escape the focus stays in the name field, so Tab lands on the first swatch.
        EXPECT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { const auto f = s.focus(); return f && f->name == "White"; }, 5000))
            << "after Escape and Tab the focus is on " << app.focusName();
        EXPECT_TRUE (run.screen->label ("Opener").has_value());
        ASSERT_TRUE (app.press ("Cancel"));
        ASSERT_TRUE (app.editorClosed());
        EXPECT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.focus().has_value(); }, 5000));

        ASSERT_TRUE (run.tabTo ("1-01 Opener")) << app.focusName();
        ASSERT_TRUE (run.keys ("Return"));
        ASSERT_TRUE (app.press ("Remove"));
        // The removal's request line must appear before the counts are checked.
        ASSERT_TRUE (run.trace->waitForCount ("app>dev 05 06 ", 1, 5000));
        // Exactly one line with this prefix over the whole run means Cancel added none.
        EXPECT_EQ (run.trace->count ("app>dev 04 06 "), 1) << "Cancel sent nothing";
        // A second line with this prefix follows the removal, after which slot 0 of list 0 holds
        // no record.
        ASSERT_TRUE (run.trace->waitForCount ("dev>app 7E 01 ", 2, 5000));
        EXPECT_EQ (stored (0), "none");
        // The removed tile must be gone from the tiles under both its new and its original name.
        EXPECT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s)
                                            {
                                                for (const auto& tile : s.tiles ("Snapshot"))
                                                    if (tile.name == "Opener" || tile.name == "Intro")
                                                        return false;
                                                return true;
                                            }, 5000));

        // value_or(-1) turns a close that times out into a failed comparison.
        EXPECT_EQ (run.closeAndWait (20000).value_or (-1), 0);
        // Standard error must stay empty for the whole run.
        EXPECT_EQ (run.demo->readStandardError(), "");
    }

    // The same for a preset control, whose edits reach the controller with
    // "Send to controller", pressed with Return too.
    TEST (DemoTileEditorKeyboard, PresetTilesAndTheirEditor)
    {
        KeyboardOnlyDemo app;
        ASSERT_TRUE (app.start());
        auto& run = app.run;
        // The preset tab is reached by name, just as the snapshot tab was.
        ASSERT_TRUE (app.showTab ("Preset"));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return ! s.tiles ("Control").empty(); }, 10000));

        app.expectFocusRingFollows ("Drums", "Bass");
        if (testing::Test::HasFatalFailure())
            return;

        app.openAndType ("Drums", "Kick");
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE (app.press ("Blue", "space"));
        app.expectTabStaysInTheEditor ("Kick");
        ASSERT_TRUE (app.press ("Save"));
        ASSERT_TRUE (app.editorClosed());

        // The renamed tile is opened under its new name, and the typed name is then dropped with
        // Cancel.
        app.openAndType ("Kick", "Not This");
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE (app.press ("Cancel"));
        ASSERT_TRUE (app.editorClosed());

        // A second tile, Bass, is opened and removed so that removal is checked too.
        ASSERT_TRUE (run.tabTo ("Bass")) << app.focusName();
        ASSERT_TRUE (run.keys ("Return"));
        ASSERT_TRUE (app.press ("Remove"));
        ASSERT_TRUE (app.editorClosed());
        // The expected tiles: Kick, which replaced Drums, is present; Bass, which was removed, is
        // gone; and "Not This", which was cancelled, never appears.
        EXPECT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s)
                                            {
                                                juce::StringArray names;
                                                for (const auto& tile : s.tiles ("Control"))
                                                    names.add (tile.name);
                                                return names.contains ("Kick") && ! names.contains ("Drums") && ! names.contains ("Bass")
                                                    && ! names.contains ("Not This");
                                            }, 5000));

        // The controller takes the edits: its log names the renamed control.
        ASSERT_TRUE (app.press ("Send to controller"));
        // The controller's log line in the trace shows that the rename reached it.
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return run.trace->text().contains ("I preset: control 1-01 named \"Kick\""); }, 10000))
            << run.trace->text().getLastCharacters (2000);

        EXPECT_EQ (run.closeAndWait (20000).value_or (-1), 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
