/*
 * Drives the demo app in its window with no controller attached. Each test uses a preset file
 * written into the run's folder and named by --choose-file. The tests check that control renames
 * reach the file only through "Save file", and that unsaved renames make closing ask first. The
 * fixture writes the file, starts the app observed and opens the Preset tab. Its helpers wait for
 * a button or tile in the screen report and click its centre, so the clicks follow the app's last
 * report rather than fixed points, except for the editor's name field. A test must show the file
 * with "Open preset file..." before calling rename, since the control tiles come from that file.
 */
#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Two controls on page 1 with LF line ends. The tests compare the file byte for byte against
    // this text, and against it with "Cutoff" swapped for "Bass Drive", so every character here is
    // part of the expectation.
    const juce::String liveSet =
        "{ \"name\": \"Live Set\",\n"
        "  \"controls\": [ { \"id\": 1, \"pageId\": 1, \"name\": \"Cutoff\", \"color\": \"F45C51\", \"type\": \"Knob\" },\n"
        "                { \"id\": 2, \"pageId\": 1, \"name\": \"Drive\", \"color\": \"529DEC\", \"type\": \"Fader\" } ],\n"
        "  \"tempo\": 120 }\n";

    // The editor's name field, in window coordinates at the default window size.
    const juce::Point<int> nameField { 108, 150 };

    // True on the first "Control" tile in this report whose name matches exactly; false when no
    // tile matches or there are none.
    bool hasTile (const DemoScreen& s, const juce::String& name)
    {
        for (const auto& tile : s.tiles ("Control"))
            if (tile.name == name)
                return true;
        return false;
    }

    // Each test gets a fresh run and a fresh copy of the file, so an edit saved by one test never
    // reaches another.
    struct DemoPresetFile : public ::testing::Test
    {
        // Its destructor ends the demo and deletes the run's folder, and the file goes with it.
        DemoRun run;
        juce::File file;

        void SetUp() override
        {
            // The file sits in the run's own folder, which the demo also uses as its home.
            file = run.folder.getChildFile ("Live Set.qpr");
            // As it is: replaceWithText would make every line end CR LF.
            ASSERT_TRUE (file.replaceWithText (liveSet, false, false, nullptr));
            // No controller at all: the file is all there is to edit.
            ASSERT_TRUE (run.startObserved ({ "--unplugged", "--choose-file=Live Set.qpr" }));

            // The tab's bounds come from the screen report; on failure the last report block is
            // printed to show what was on screen.
            const auto tab = run.screen->tab ("Preset");
            ASSERT_TRUE (tab.has_value()) << run.screen->lastBlock().joinIntoString ("\n");
            ASSERT_TRUE (run.clickOnScreen (tab->bounds.getCentre()));
            // A reported "Controller" label is taken as the sign that the Preset view is showing.
            ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.label ("Controller").has_value(); }, 10000))
                << run.screen->lastBlock().joinIntoString ("\n");
        }

        // Clicks the centre of the named button once a report shows it, waiting up to 10 s.
        // Returns false if the button never appears or the click fails. The lambda keeps the
        // bounds that passed the check, so the click uses exactly those.
        bool press (const juce::String& button)
        {
            std::optional<juce::Rectangle<int>> where;
            if (! run.screen->waitUntil ([&] (const DemoScreen& s) { where = s.button (button); return where.has_value(); }, 10000))
                return false;
            return run.clickOnScreen (where->getCentre());
        }

        // Waits for the label that names the open file; this confirms the file was loaded rather
        // than the controller's preset.
        bool showsFile (int timeoutMs = 10000)
        {
            return run.screen->waitUntil ([] (const DemoScreen& s) { return s.label ("File: Live Set.qpr").has_value(); }, timeoutMs);
        }

        // Opens the tile's editor, types the new name and presses the editor's Save.
        void rename (const juce::String& from, const juce::String& to)
        {
            // If several tiles carry the name, the last one in the report is clicked.
            std::optional<juce::Rectangle<int>> tile;
            ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s)
            {
                for (const auto& t : s.tiles ("Control"))
                    if (t.name == from)
                        tile = t.bounds;
                return tile.has_value();
            }, 10000)) << run.screen->lastBlock().joinIntoString ("\n");
            ASSERT_TRUE (run.clickOnScreen (tile->getCentre()));
            // The editor counts as open once a "Save" button is reported.
            ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.button ("Save").has_value(); }, 10000));

            // A fixed window position, not a reported one, so it stays right only while the
            // editor's layout and the default window size stay as they are.
            ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, nameField));
            // Selecting all first makes the typed text replace the old name instead of being added
            // to it; Return commits the field before Save.
            ASSERT_TRUE (run.keys ("ctrl+a"));
            ASSERT_TRUE (run.type (to));
            ASSERT_TRUE (run.keys ("Return"));
            ASSERT_TRUE (press ("Save"));
            // Returns only once the renamed tile is reported, so callers check the file after the
            // edit is in the app.
            ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { return hasTile (s, to); }, 10000))
                << run.screen->lastBlock().joinIntoString ("\n");
        }
    };

    // Open a preset file with no controller, rename a control, save it, and
    // find the name in the file and in the file opened again.
    TEST_F (DemoPresetFile, ARenameSavedIntoTheFileIsThereWhenItIsOpenedAgain)
    {
        // With no controller, the file has to be opened before any control tile exists.
        ASSERT_TRUE (press ("Open preset file..."));
        ASSERT_TRUE (showsFile()) << run.screen->lastBlock().joinIntoString ("\n");
        // Both tiles are checked so a load that shows only part of the file does not pass.
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return hasTile (s, "Cutoff") && hasTile (s, "Drive"); }, 10000));
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-preset-file-open");

        rename ("Cutoff", "Bass Drive");
        // The editor's Save changes only the app's copy; the text on disk must still be exactly
        // the original.
        EXPECT_EQ (file.loadFileAsString(), liveSet) << "not saved before Save file";

        ASSERT_TRUE (press ("Save file"));
        // Polls the disk until the new name lands, then compares the whole text. Only the quoted
        // name may differ, so line ends, spacing, key order and "tempo" must all come back as they
        // were read.
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return file.loadFileAsString().contains ("Bass Drive"); }, 10000));
        EXPECT_EQ (file.loadFileAsString(), liveSet.replace ("\"Cutoff\"", "\"Bass Drive\"")) << "every other byte as it was";

        // Back to the controller's preset (there is none), then the file again, read from the disk.
        ASSERT_TRUE (press ("Back to controller"));
        // The controller view with no control tiles, reached without any dialog, shows that a
        // saved file raises no question.
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.label ("Controller").has_value() && s.tiles ("Control").empty(); }, 10000))
            << "no question for a saved file: " << run.screen->lastBlock().joinIntoString ("\n");
        // Opening the file again reads it from disk, so the renamed tile proves the saved text,
        // not the app's memory.
        ASSERT_TRUE (press ("Open preset file..."));
        ASSERT_TRUE (showsFile());
        EXPECT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return hasTile (s, "Bass Drive") && hasTile (s, "Drive"); }, 10000))
            << run.screen->lastBlock().joinIntoString ("\n");
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-preset-file-reopened");

        // With nothing unsaved, closing must end the app within 20 s with status 0 and nothing on
        // standard error.
        const auto status = run.closeAndWait (20000);
        ASSERT_TRUE (status.has_value()) << "nothing unsaved: no question";
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }

    // Closing the window with unsaved edits of the file asks first; "Keep
    // editing" keeps the app and the edits, "Discard" quits.
    TEST_F (DemoPresetFile, ClosingWithUnsavedEditsAsksFirst)
    {
        ASSERT_TRUE (press ("Open preset file..."));
        ASSERT_TRUE (showsFile());
        // An unsaved rename, so closing should now ask.
        rename ("Drive", "Crunch");

        // The question must show as its own window titled "Quit".
        run.x.requestClose (*run.window);
        auto question = run.x.waitForWindow ("Quit", 10000);
        ASSERT_TRUE (question.has_value()) << "asked before the edits go";
        WindowTestSupport::saveScreenshot (run.x.capture (*question), "demo-preset-file-quit-question");
        // Escape picks "Keep editing": the app stays up, the renamed tile stays, and the file is
        // untouched.
        ASSERT_TRUE (run.x.pressKey (*question, "Escape"));
        ASSERT_TRUE (run.x.waitForWindowGone ("Quit", 10000));
        EXPECT_FALSE (run.demo->hasExited());
        EXPECT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return hasTile (s, "Crunch"); }, 10000)) << "the edits are kept";
        EXPECT_EQ (file.loadFileAsString(), liveSet);

        run.x.requestClose (*run.window);
        question = run.x.waitForWindow ("Quit", 10000);
        ASSERT_TRUE (question.has_value());
        // Return picks "Discard". The app must exit with 0, and the file must still hold the
        // original text.
        ASSERT_TRUE (run.x.pressKey (*question, "Return"));
        const auto status = run.demo->waitForExit (20000);
        ASSERT_TRUE (status.has_value()) << "Discard quits";
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (file.loadFileAsString(), liveSet) << "discarded, never written";
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
