#include "snapshots/SnapshotList.h"
#include "tests/window/DemoRun.h"
#include "tests/window/FileDialog.h"
#include "tests/window/ShownText.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Point<int> snapshotsTab { 230, 98 }, logsTab { 30, 98 };

    // The snapshot view fills the tab area below the tab bar: 784 x 418 at (8, 114)
    // in the default 800 x 540 window; its grid lies between a 40-pixel header
    // and the 40-pixel strip at the bottom.
    const juce::Rectangle<int> viewArea { 8, 114, 784, 418 };

    juce::Rectangle<int> cellArea (int index)
    {
        const auto gridTop = viewArea.getY() + 40;
        const auto gridHeight = viewArea.getHeight() - 80;
        const auto cellWidth = (viewArea.getWidth() - 5 * 8) / 6.0;
        const auto cellHeight = (gridHeight - 5 * 8) / 6.0;
        const auto column = index % 6, row = index / 6;
        return juce::Rectangle<double> (viewArea.getX() + column * (cellWidth + 8), gridTop + row * (cellHeight + 8),
                                        cellWidth, cellHeight).toNearestInt().reduced (6);
    }

    // In the editor, which covers the view.
    const juce::Point<int> nameField { viewArea.getX() + 100, viewArea.getY() + 8 + 55 + 30 };
    const juce::Point<int> saveButton { viewArea.getRight() - 112 + 52, viewArea.getBottom() - 32 + 12 };
    const juce::Point<int> backUpButton { viewArea.getX() + 8 + 52, viewArea.getBottom() - 32 + 12 };
    const juce::Point<int> restoreButton { viewArea.getX() + 120 + 52, viewArea.getBottom() - 32 + 12 };

    int countLines (TestProcess& demo, const juce::String& prefix)
    {
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
            if (line.startsWith (prefix))
                ++n;
        return n;
    }

    bool xdotool (const juce::String& display, const juce::String& arguments)
    {
        return WindowTestSupport::runOnDisplay (display, "xdotool " + arguments).first == 0;
    }

    // The demo on its own display, showing the "Snapshots" tab with bank 1 of
    // the factory content read: "Intro" in slot 0, slot 20 empty.
    struct DemoOnSnapshotsTab : public DemoRun
    {
        juce::String windowId;
        juce::Colour background;

        // Fails a fatal assertion when the demo does not get there.
        void start()
        {
            ASSERT_TRUE (DemoRun::start());
            windowId = juce::String (static_cast<juce::int64> (*window));
            ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (*demo, "dev>app 01 7F ") > 0; }, 10000));

            ASSERT_TRUE (WindowTestSupport::click (display, *window, snapshotsTab));
            ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (*demo, "dev>app 01 05 ") == 1; }, 10000));
            // The grid painted with the list: cell 20's colour is then the empty cell's.
            ASSERT_TRUE (WindowTestSupport::waitUntilSettled ([&] { return x.capture (*window); }, 5000));
            background = juce::Colour (x.capture (*window).getPixelAt (cellArea (20).getCentreX(), cellArea (20).getCentreY()));
            ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return tileShownIn (0) && ! tileShownIn (20); }, 5000));
        }

        bool tileShownIn (int cell)
        {
            const auto image = x.capture (*window);
            return WindowTestSupport::countPixelsNotOf (image, background, cellArea (cell)) > cellArea (cell).getWidth() * cellArea (cell).getHeight() / 2;
        }

        // Drags with the real pointer, in steps.
        void drag (juce::Point<int> start, juce::Point<int> end)
        {
            ASSERT_TRUE (xdotool (display, "mousemove --window " + windowId + " " + juce::String (start.x) + " "
                                               + juce::String (start.y) + " mousedown 1"));
            for (int step = 1; step <= 12; ++step)
            {
                const auto p = start + (end - start) * step / 12;
                ASSERT_TRUE (xdotool (display, "mousemove --window " + windowId + " " + juce::String (p.x) + " " + juce::String (p.y)));
            }
            ASSERT_TRUE (xdotool (display, "mouseup 1"));
        }
    };

    // The demo's "Snapshots" tab with the real pointer: drag a tile onto an empty
    // cell, rename it in the editor, back the result up through the real file
    // dialog, change it again and restore the backup.
    TEST (DemoSnapshotWindow, DragsRenamesBacksUpAndRestoresSnapshots)
    {
        DemoOnSnapshotsTab app;
        app.start();
        if (testing::Test::HasFatalFailure())
            return;
        auto& x = app.x;
        auto& demo = *app.demo;
        const auto& window = app.window;
        const auto& display = app.display;
        const auto tileShownIn = [&] (int cell) { return app.tileShownIn (cell); };
        const auto dragWithPointer = [&] (juce::Point<int> start, juce::Point<int> end) { app.drag (start, end); };
        const auto from = cellArea (0).getCentre(), to = cellArea (20).getCentre();
        dragWithPointer (from, to);

        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (demo, "app>dev 06 06 4") == 1; }, 5000));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (demo, "dev>app 7E 01 0") >= 1; }, 5000));
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return tileShownIn (20) && ! tileShownIn (0); }, 5000));
        WindowTestSupport::saveScreenshot (x.capture (*window), "demo-snapshot-moved");
        const auto acksBefore = countLines (demo, "dev>app 7E 01 0");

        // A click without movement opens the editor, which covers the grid;
        // rename and Save without Return.
        const auto nameArea = juce::Rectangle<int> (viewArea.getX() + 8, nameField.y - 12, 184, 24);
        ASSERT_TRUE (WindowTestSupport::click (display, *window, to));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return ! tileShownIn (20); }, 5000)) << "the editor is shown";
        const auto beforeEditing = x.capture (*window);
        ASSERT_TRUE (WindowTestSupport::click (display, *window, nameField));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return WindowTestSupport::countDifferentPixels (beforeEditing, x.capture (*window), nameArea) > 0; }, 5000))
            << "the name's text box is open";
        ASSERT_TRUE (xdotool (display, "key ctrl+a"));
        ASSERT_TRUE (xdotool (display, "type --delay 20 Opener"));
        ASSERT_TRUE (WindowTestSupport::click (display, *window, saveButton));

        // The update carries the new name: its length is that of the record's text.
        const auto expectedText = SnapshotList::toJson (SnapshotRecord { 20, 0, "FFFFFF", "Opener" });
        const auto updateLine = "app>dev 04 06 " + juce::String (2 + expectedText.getNumBytesAsUTF8());
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (demo, updateLine) == 1; }, 5000)) << demo.readStandardOutput();
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (demo, "dev>app 7E 01 0") > acksBefore; }, 5000));
        EXPECT_EQ (countLines (demo, "app>dev 04 06 "), 1) << "sent once";

        // Read the list again (leave the tab and come back) with the editor
        // open: only the list that arrives then closes it and shows the grid
        // again, with the renamed tile in cell 20. Then back it up.
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return tileShownIn (20); }, 5000)) << "Save closed the editor";
        ASSERT_TRUE (WindowTestSupport::click (display, *window, to));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return ! tileShownIn (20); }, 5000)) << "the editor is open again";
        ASSERT_TRUE (WindowTestSupport::click (display, *window, logsTab));
        ASSERT_TRUE (WindowTestSupport::click (display, *window, snapshotsTab));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (demo, "dev>app 01 05 ") == 2; }, 5000));
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return tileShownIn (20) && ! tileShownIn (0); }, 5000));

        ASSERT_TRUE (WindowTestSupport::click (display, *window, backUpButton));
        FileDialog backUpDialog (x, display);
        ASSERT_TRUE (backUpDialog.open ("Back up snapshots", 20000));
        const auto saved = app.folder.getChildFile ("set.qsn");
        ASSERT_TRUE (backUpDialog.enterFileName (saved.getFullPathName()));
        WindowTestSupport::saveScreenshot (x.capture (*backUpDialog.getWindow()), "demo-snapshot-backup-dialog");
        ASSERT_TRUE (backUpDialog.press ("Save"));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return saved.getSize() > 0; }, 10000));

        SnapshotList backup;
        ASSERT_TRUE (backup.load (saved.loadFileAsString()));
        auto* moved = backup.findInList (0, 20);
        ASSERT_NE (moved, nullptr);
        EXPECT_EQ (moved->name, "Opener");
        EXPECT_EQ (moved->color, "FFFFFF");
        EXPECT_EQ (backup.findInList (0, 0), nullptr);
        EXPECT_EQ (backup.getRecords().size(), 33) << "the whole store";

        // Move it back, then restore the backup through the real open dialog and
        // confirmation: the tile returns to cell 20.
        dragWithPointer (to, from);
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (demo, "app>dev 06 06 4") == 2; }, 5000));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return tileShownIn (0) && ! tileShownIn (20); }, 5000));
        const auto writesBefore = countLines (demo, "app>dev 04 06 ");

        ASSERT_TRUE (WindowTestSupport::click (display, *window, restoreButton));
        FileDialog openDialog (x, display);
        ASSERT_TRUE (openDialog.open ("Restore snapshots", 20000));
        ASSERT_TRUE (openDialog.enterFileName (saved.getFullPathName()));
        ASSERT_TRUE (openDialog.press ("Open"));
        ASSERT_TRUE (openDialog.waitUntilClosed (10000));

        // The confirmation box, under the same title: its "OK" as the user sees it.
        const auto confirmation = x.waitForWindow ("Restore snapshots", 10000);
        ASSERT_TRUE (confirmation.has_value());
        const auto ok = ShownText::waitForWord (x, *confirmation, "OK", 10000);
        ASSERT_TRUE (ok.has_value());
        ASSERT_TRUE (WindowTestSupport::click (display, *confirmation, ok->getCentre()));

        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (demo, "app>dev 04 06 ") == writesBefore + 33; }, 20000))
            << demo.readStandardOutput();
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countLines (demo, "dev>app 01 05 ") == 3; }, 10000)) << "read again at the end";
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return tileShownIn (20) && ! tileShownIn (0); }, 5000));
        WindowTestSupport::saveScreenshot (x.capture (*window), "demo-snapshot-restored");
        EXPECT_EQ (countLines (demo, "app>dev 05 06 "), 1) << "one slot cleared";

        x.requestClose (*window);
        const auto exitStatus = demo.waitForExit (20000);
        if (! exitStatus.has_value())
            WindowTestSupport::saveScreenshot (x.capture (*window), "demo-snapshot-not-closed");
        EXPECT_EQ (exitStatus.value_or (-1), 0);
        EXPECT_EQ (demo.readStandardError(), "");
    }

    // Undo and redo of a move with the real keys: Ctrl+Z sends the move back
    // and the tile returns to its cell, Ctrl+Shift+Z sends the move again.
    TEST (DemoSnapshotWindow, CtrlZUndoesAMoveAndCtrlShiftZRedoesIt)
    {
        DemoOnSnapshotsTab app;
        app.start();
        if (testing::Test::HasFatalFailure())
            return;
        auto& demo = *app.demo;
        const auto& display = app.display;
        const auto& windowId = app.windowId;
        app.drag (cellArea (0).getCentre(), cellArea (20).getCentre());

        // Each move is answered before the next key, so every step is one the controller took.
        const auto movedAndAnswered = [&] (int moves, int tileCell, int emptyCell)
        {
            return WindowTestSupport::waitFor ([&] { return countLines (demo, "app>dev 06 06 ") == moves
                                                             && countLines (demo, "dev>app 7E 01") >= moves; }, 5000)
                && WindowTestSupport::waitFor ([&] { return app.tileShownIn (tileCell) && ! app.tileShownIn (emptyCell); }, 5000);
        };
        ASSERT_TRUE (movedAndAnswered (1, 20, 0)) << demo.readStandardOutput();

        ASSERT_TRUE (xdotool (display, "key --window " + windowId + " ctrl+z"));
        ASSERT_TRUE (movedAndAnswered (2, 0, 20)) << "undone: " << demo.readStandardOutput();
        WindowTestSupport::saveScreenshot (app.x.capture (*app.window), "demo-snapshot-undone");

        ASSERT_TRUE (xdotool (display, "key --window " + windowId + " ctrl+shift+z"));
        ASSERT_TRUE (movedAndAnswered (3, 20, 0)) << "redone: " << demo.readStandardOutput();

        app.x.requestClose (*app.window);
        EXPECT_EQ (demo.waitForExit (20000).value_or (-1), 0);
        EXPECT_EQ (demo.readStandardError(), "");
    }
}
