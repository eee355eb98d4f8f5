/*
 * Gives the demo a HOME of its own holding a library folder of four files, then drives the
 * "Library" tab with real clicks, typing and the folder dialog. Each step is judged by the file
 * names in the demo's screen report. DemoOnLibraryTab fills the folder, starts the demo unplugged
 * on it and clicks the tab until the report marks it current. The tests then wait on showsRows for
 * an exact list after each action.
 */
#include "tests/window/DemoRun.h"
#include "tests/window/FileDialog.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The file names of the rows on screen, top to bottom.
    juce::String shownRows (const DemoScreen& screen)
    {
        // Each row name starts with the file name before a comma, e.g. "Delta.qpr, Preset, not a
        // preset" gives "Delta.qpr"; an empty table gives "".
        juce::StringArray names;
        for (const auto& row : screen.rows ("Library files"))
            names.add (row.name.upToFirstOccurrenceOf (",", false, false));
        return names.joinIntoString (" ");
    }

    // The demo on a display and in a HOME of its own (DemoRun's: the trash is under it),
    // its library folder holding a few files, showing the "Library" tab.
    struct DemoOnLibraryTab : public DemoRun
    {
        // start fills this folder before the demo runs, and the demo is passed it by the relative
        // name "library".
        juce::File library = folder.getChildFile ("library");

        void start (const juce::StringArray& arguments)
        {
            ASSERT_TRUE (library.createDirectory().wasOk());
            // Sizes of 43, 55, 70 and 100 bytes give a size order (Alpha, Charlie, Bravo, Delta)
            // unlike the name order. Delta is padded with dots to exactly 100 bytes.
            library.getChildFile ("Alpha.qpr").replaceWithText (R"({"name":"A","controls":[{"id":1},{"id":2}]})");
            library.getChildFile ("Bravo.qpr").replaceWithText (R"({"name":"B","controls":[{"id":1},{"id":2},{"id":3},{"id":4},{"id":5}]})");
            library.getChildFile ("Charlie.qsn").replaceWithText (R"([{"slot":0,"bankNumber":0,"name":"S","color":"FF0000"}])");
            library.getChildFile ("Delta.qpr").replaceWithText (juce::String ("not a preset at all, and the largest file").paddedRight ('.', 100));

            auto all = arguments;
            all.addArray ({ "--unplugged", "--library=library" });
            ASSERT_TRUE (startObserved (all));

            // Clicked again until it shows: the first click may come before the window takes input.
            ASSERT_TRUE (WindowTestSupport::waitFor ([this]
            {
                const auto tab = screen->tab ("Library");
                if (tab && tab->current)
                    return true;
                if (tab)
                    clickOnScreen (tab->bounds.getCentre());
                return screen->waitUntil ([] (const DemoScreen& s) { const auto t = s.tab ("Library"); return t && t->current; }, 1000);
            }, 20000)) << screen->lastBlock().joinIntoString ("\n");
        }

        // This is an exact match on the space-joined names, so order matters and "" means an empty
        // list.
        bool showsRows (const juce::String& expected, int timeoutMs = 10000)
        {
            return screen->waitUntil ([&] (const DemoScreen& s) { return shownRows (s) == expected; }, timeoutMs);
        }
    };

    // Typing into the search box filters, a click on a column's header sorts,
    // and Delete with the demo confirming moves the selected file to the trash.
    TEST (DemoLibraryWindow, SearchesSortsAndMovesAFileToTheTrash)
    {
        DemoOnLibraryTab run;
        run.start ({ "--confirm=yes" });
        // An ASSERT failing inside start returns only from start, so the test must stop here
        // itself.
        if (testing::Test::HasFatalFailure())
            return;
        auto& screen = *run.screen;

        ASSERT_TRUE (run.showsRows ("Alpha.qpr Bravo.qpr Charlie.qsn Delta.qpr")) << screen.lastBlock().joinIntoString ("\n");
        EXPECT_TRUE (screen.has ("other \"Delta.qpr, Preset, not a preset\""));
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-library-tab");
        EXPECT_EQ (screen.column ("Name")->sorted, "ascending");

        // Smallest first: 43, 55, 70 and 100 bytes.
        const auto size = screen.column ("Size");
        ASSERT_TRUE (size.has_value());
        // Clicking the Size header sorts ascending by size and sets Name's sort mark to "other".
        ASSERT_TRUE (run.clickOnScreen (size->bounds.getCentre()));
        ASSERT_TRUE (run.showsRows ("Alpha.qpr Charlie.qsn Bravo.qpr Delta.qpr")) << screen.lastBlock().joinIntoString ("\n");
        EXPECT_EQ (screen.column ("Size")->sorted, "ascending");
        EXPECT_EQ (screen.column ("Name")->sorted, "other");

        const auto search = screen.textBox ("Search");
        ASSERT_TRUE (search.has_value());
        ASSERT_TRUE (run.clickOnScreen (search->bounds.getCentre()));
        // "rav" occurs only in Bravo.qpr, so one row remains.
        ASSERT_TRUE (run.type ("rav"));
        ASSERT_TRUE (run.showsRows ("Bravo.qpr")) << screen.lastBlock().joinIntoString ("\n");
        EXPECT_EQ (screen.textBox ("Search")->name, "rav");

        const auto rows = screen.rows ("Library files");
        ASSERT_EQ (rows.size(), 1u);
        ASSERT_TRUE (run.clickOnScreen (rows[0].bounds.getCentre()));
        ASSERT_TRUE (screen.waitUntil ([] (const DemoScreen& s) { const auto r = s.rows ("Library files"); return r.size() == 1 && r[0].selected; }, 10000));

        const auto remove = screen.button ("Delete");
        ASSERT_TRUE (remove.has_value());
        ASSERT_TRUE (run.clickOnScreen (remove->getCentre()));
        // With "rav" still searched and Bravo gone, the list is empty. The file lands in the trash
        // under DemoRun's folder, which serves as HOME.
        ASSERT_TRUE (run.showsRows ("")) << screen.lastBlock().joinIntoString ("\n");
        EXPECT_FALSE (run.library.getChildFile ("Bravo.qpr").exists());
        EXPECT_TRUE (run.folder.getChildFile (".local/share/Trash/files/Bravo.qpr").existsAsFile());
        EXPECT_TRUE (screen.waitUntil ([] (const DemoScreen& s) { return s.has ("Moved Bravo.qpr to the trash."); }, 5000));

        // The search emptied with the keyboard: the others are still there.
        ASSERT_TRUE (run.clickOnScreen (search->bounds.getCentre()));
        // Select-all then BackSpace empties the box; the remaining rows keep the size order chosen
        // earlier.
        ASSERT_TRUE (run.keys ("ctrl+a BackSpace", run.window));
        ASSERT_TRUE (run.showsRows ("Alpha.qpr Charlie.qsn Delta.qpr")) << screen.lastBlock().joinIntoString ("\n");

        // An exit status still missing after twenty seconds counts as -1 and fails.
        EXPECT_EQ (run.closeAndWait (20000).value_or (-1), 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }

    // "Change folder..." through the real folder dialog: the list shows the chosen folder's files.
    TEST (DemoLibraryWindow, ChangesTheFolderThroughTheFolderDialog)
    {
        DemoOnLibraryTab run;
        const auto elsewhere = run.folder.getChildFile ("elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory().wasOk());
        // This folder is made before start so the dialog can reach it; start still fills the usual
        // library.
        elsewhere.getChildFile ("Elsewhere.qsn").replaceWithText ("[]");
        run.start ({});
        if (testing::Test::HasFatalFailure())
            return;
        auto& screen = *run.screen;
        ASSERT_TRUE (run.showsRows ("Alpha.qpr Bravo.qpr Charlie.qsn Delta.qpr")) << screen.lastBlock().joinIntoString ("\n");

        const auto change = screen.button ("Change folder...");
        ASSERT_TRUE (change.has_value());
        ASSERT_TRUE (run.clickOnScreen (change->getCentre()));

        FileDialog dialog (run.x, run.display);
        ASSERT_TRUE (dialog.open ("Choose the library folder", 20000));
        ASSERT_TRUE (dialog.enterFileName (elsewhere.getFullPathName()));
        WindowTestSupport::saveScreenshot (run.x.capture (*dialog.getWindow()), "demo-library-folder-dialog");
        ASSERT_TRUE (dialog.press ("Open"));
        ASSERT_TRUE (dialog.waitUntilClosed (10000));

        ASSERT_TRUE (run.showsRows ("Elsewhere.qsn")) << screen.lastBlock().joinIntoString ("\n");
        // The label names the chosen folder's full path and its count of one file.
        EXPECT_TRUE (screen.has ("screen label \"" + elsewhere.getFullPathName() + ": 1 file\""));

        EXPECT_EQ (run.closeAndWait (20000).value_or (-1), 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
