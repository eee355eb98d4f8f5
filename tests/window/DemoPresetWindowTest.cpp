/*
 * Drives the demo through its Preset tab and judges the results from window captures and from
 * lines the app writes to standard output. SetUp waits for a trace line with a known prefix,
 * clicks the tab at a fixed point, waits for a second such line, and then waits for the captures
 * to stop changing, so each test starts from painted tiles. The first test renames control 1-01,
 * saves, sends the preset, and checks the order of the trace lines that follow. The second loads
 * two files through the real file chooser and reads the preset name from both the screen report
 * and the pixels. TearDown closes the window and expects a clean exit.
 */
#include "tests/window/DemoRun.h"
#include "tests/window/FileDialog.h"
#include "tests/window/ReportedScreen.h"
#include "tests/window/ShownText.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Window coordinates at the default window size: the preset view fills
    // (8, 114, 784, 418) below the tab bar.
    const juce::Point<int> presetTab { 160, 98 };
    // Bright pixels are counted and captures compared inside this rectangle, so it must cover the
    // first tile's texts at the default window size.
    const juce::Rectangle<int> firstTile { 8, 154, 124, 49 };     // cell 1-01
    const juce::Point<int> nameField { 108, 150 };                // the editor's name field
    const juce::Point<int> saveButton { 732, 512 };               // the editor's "Save"
    // The same point as saveButton: the editor's Save and "Load preset" share a place, one shown
    // while the editor is open and the other while it is closed.
    const juce::Point<int> loadButton { 732, 512 };               // "Load preset" (editor closed)
    const juce::Point<int> sendButton { 597, 512 };               // "Send to controller"
    // The reported preset-name label must lie inside this rectangle once it is turned into window
    // coordinates.
    const juce::Rectangle<int> presetPanel { 600, 15, 185, 46 };  // the preset name in the header
    const juce::Rectangle<int> nameArea { 16, 130, 176, 40 };     // the editor's name field
    // Compared with a tolerance of 8 against the capture taken before the editor opened; zero
    // differing pixels means the editor no longer covers this part of the grid.
    const juce::Rectangle<int> lowerGrid { 8, 240, 784, 250 };    // cells below the first rows, under the editor
    const juce::Rectangle<int> sendArea { 530, 500, 134, 24 };    // "Send to controller"

    // Rereads the whole of standard output on each call, so callers poll it and see the count rise
    // as the demo writes.
    juce::StringArray traceLinesStartingWith (TestProcess& demo, const juce::String& prefix)
    {
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
            if (line.startsWith (prefix))
                found.add (line);
        return found;
    }

    // Returns the index of the first line at or after from that starts with prefix, or -1. Callers
    // pass an earlier index as from, so a line found this way must come after that earlier one,
    // which is how order is checked.
    int indexOfLine (TestProcess& demo, const juce::String& prefix, int from = 0)
    {
        const auto lines = juce::StringArray::fromLines (demo.readStandardOutput());
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].startsWith (prefix))
                return i;
        return -1;
    }

    // Runs xdotool on the display with 30 ms between keys and no pointer move, so the keys go to
    // whatever has keyboard focus; returns true only on exit status 0.
    bool key (const juce::String& display, const juce::String& keys)
    {
        return WindowTestSupport::runOnDisplay (display, "xdotool key --delay 30 " + keys).first == 0;
    }

    // Types into whatever has keyboard focus, with 20 ms between characters.
    bool type (const juce::String& display, const juce::String& text)
    {
        return WindowTestSupport::runOnDisplay (display, "xdotool type --delay 20 '" + text + "'").first == 0;
    }

    struct DemoPresetWindow : public ::testing::Test
    {
        DemoRun run;

        // Started with --report-screen only, not through startObserved, so these tests read stdout
        // and captures directly instead of DemoScreen.
        void SetUp() override
        {
            // The screen report says where the preset's name is.
            ASSERT_TRUE (run.start ({ "--report-screen" }));

            // The preset is known and the "Preset" tab is showing it.
            ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return ! traceLinesStartingWith (*run.demo, "dev>app 01 01 ").isEmpty(); }, 15000));
            // Clicked only after the first matching trace line; the next wait expects a second
            // line with the same prefix after the tab is shown.
            ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, presetTab));
            ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return traceLinesStartingWith (*run.demo, "dev>app 01 01 ").size() >= 2; }, 10000));
            // Waits until successive captures stop changing, so the pixel comparisons in the tests
            // start from a steady image.
            ASSERT_TRUE (WindowTestSupport::waitUntilSettled ([&] { return run.x.capture (*run.window); }, 10000)) << "the tiles are painted";
        }

        void TearDown() override
        {
            // Closes only if start found a window. The app must exit with 0 within 20 s, and -1
            // stands for a timeout.
            if (run.window.has_value())
            {
                run.x.requestClose (*run.window);
                EXPECT_EQ (run.demo->waitForExit (20000).value_or (-1), 0);
                EXPECT_EQ (run.demo->readStandardError(), "");
            }
        }

        // Polls fresh captures against before inside area until more than 30 pixels differ, or
        // until timeoutMs runs out. The threshold lets small repaint differences pass unnoticed.
        bool capturesDiffer (const juce::Image& before, juce::Rectangle<int> area, int timeoutMs)
        {
            return WindowTestSupport::waitFor ([&]
            {
                return WindowTestSupport::countDifferentPixels (before, run.x.capture (*run.window), area) > 30;
            }, timeoutMs);
        }
    };

    // Open a tile's editor, rename the control, send it to the controller and
    // see the new name come back.
    TEST_F (DemoPresetWindow, RenamesAControlAndSendsItToTheController)
    {
        const auto tiles = run.x.capture (*run.window);
        WindowTestSupport::saveScreenshot (tiles, "demo-preset-tiles");
        // More than 20 bright pixels inside the first tile is taken to mean its texts are painted.
        EXPECT_GT (WindowTestSupport::countBrightPixels (tiles, firstTile), 20) << "the tile of 1-01 shows its texts";

        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, firstTile.getCentre()));
        // The editor counts as opened once the first tile's pixels change.
        ASSERT_TRUE (capturesDiffer (tiles, firstTile, 5000)) << "the editor covers the tiles";
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-preset-editor");

        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, nameField));
        // A baseline taken after the field is focused, so the next check sees only the typed text.
        const auto editing = run.x.capture (*run.window);
        ASSERT_TRUE (key (run.display, "ctrl+a"));
        ASSERT_TRUE (type (run.display, "Bass Drive"));
        ASSERT_TRUE (capturesDiffer (editing, nameArea, 5000)) << "the new name shows in the field";
        ASSERT_TRUE (key (run.display, "Return"));
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, saveButton));

        // The editor has closed (the grid below is back as it was) and the tile changed.
        int gridChanged = -1, tileChanged = -1;
        // Both counts are kept outside the lambda for the failure message. With tolerance 8,
        // gridChanged == 0 means the lower grid matches the pre-editor capture again, so the
        // editor has closed. More than 30 changed pixels in the first tile means its label now
        // differs.
        const auto closedAndRenamed = WindowTestSupport::waitFor ([&]
        {
            const auto now = run.x.capture (*run.window);
            gridChanged = WindowTestSupport::countDifferentPixels (tiles, now, lowerGrid, 8);
            tileChanged = WindowTestSupport::countDifferentPixels (tiles, now, firstTile);
            return gridChanged == 0 && tileChanged > 30;
        }, 10000);
        // A screenshot only on failure, to show what covered the grid or tile.
        if (! closedAndRenamed)
            WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-preset-not-renamed");
        ASSERT_TRUE (closedAndRenamed) << "the tile shows the new name at once: " << gridChanged
                                       << " pixels of the lower grid differ, " << tileChanged << " of the tile";
        // Settled before taking saved, the baseline for the send and the final tile comparison.
        ASSERT_TRUE (WindowTestSupport::waitUntilSettled ([&] { return run.x.capture (*run.window); }, 10000));
        const auto saved = run.x.capture (*run.window);
        WindowTestSupport::saveScreenshot (saved, "demo-preset-saved");

        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, sendButton));

        // The upload, the controller's log of the rename, its Ack, and the preset asked back.
        const auto uploaded = [&] { return indexOfLine (*run.demo, "app>dev 01 01 "); };
        // uploaded() searches afresh each time; every following search starts at the upload's
        // line, so the lines it finds must come after the upload.
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return uploaded() >= 0; }, 10000)) << run.demo->readStandardOutput();
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return indexOfLine (*run.demo, "dev>app 7E 01 0", uploaded()) >= 0; }, 10000));
        // The controller's naming line has to follow the upload.
        const auto named = indexOfLine (*run.demo, "dev>app 7F 00 ", uploaded());
        ASSERT_GE (named, 0);
        EXPECT_TRUE (juce::StringArray::fromLines (run.demo->readStandardOutput()).joinIntoString ("\n")
                         .contains ("I preset: control 1-01 named \"Bass Drive\""));
        // Later waits search from the first matching line after the upload, so what they find
        // comes after it.
        const auto ack = indexOfLine (*run.demo, "dev>app 7E 01 0", uploaded());
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return indexOfLine (*run.demo, "dev>app 01 01 ", ack) >= 0
                                                           && indexOfLine (*run.demo, "app>dev 02 7E 0", ack) >= 0; }, 10000));
        EXPECT_GE (indexOfLine (*run.demo, "app>dev 02 01 0", ack), 0);

        // Copies the upload, preset-log and matching lines into the test log for diagnosis;
        // nothing is asserted here.
        for (const auto& line : juce::StringArray::fromLines (run.demo->readStandardOutput()))
            if (line.startsWith ("app>dev 01 01") || line.contains ("I preset: ") || line.startsWith ("dev>app 7E"))
                std::cout << "[ INFO     ] " << line << std::endl;

        // The preset the controller sends back replaces the edits: "Send to
        // controller" turns off once it is shown.
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return indexOfLine (*run.demo, "dev>app 01 01 ", indexOfLine (*run.demo, "app>dev 02 01 0", ack)) >= 0; }, 10000));
        // The "Send to controller" area must change from the saved capture, which the comment
        // above takes as the button turning off.
        ASSERT_TRUE (capturesDiffer (saved, sendArea, 10000)) << "the controller's preset replaced the edits";
        ASSERT_TRUE (WindowTestSupport::waitUntilSettled ([&] { return run.x.capture (*run.window); }, 10000));
        const auto after = run.x.capture (*run.window);
        WindowTestSupport::saveScreenshot (after, "demo-preset-sent");
        // The tile was repainted from the new preset: the same name, anti-aliased perhaps a level differently.
        EXPECT_EQ (WindowTestSupport::countDifferentPixels (saved, after, firstTile, 8), 0) << "the name that came back is the one shown";
    }
}

namespace
{
    // "Load preset" through the real file chooser: a preset file the controller
    // takes changes the preset name; one it refuses says so in a message box.
    TEST_F (DemoPresetWindow, LoadsAPresetFileChosenInTheFileChooser)
    {
        // studio.qpr holds one control; broken.qpr stops after its first key, so it is not
        // complete JSON.
        run.folder.getChildFile ("studio.qpr").replaceWithText (
            R"({"name":"Studio","controls":[{"id":1,"pageId":1,"name":"Room","color":"03A598","type":"Knob"}]})");
        run.folder.getChildFile ("broken.qpr").replaceWithText ("{\"name\":");

        // Where the controller's preset name is shown.
        std::optional<juce::Rectangle<int>> nameLabel;
        // The report gives the label in screen coordinates and may take a while to list "Live
        // Set", hence the polling.
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            nameLabel = ReportedScreen::labelBounds (run.demo->readStandardOutput(), "Live Set");
            return nameLabel.has_value();
        }, 10000)) << ReportedScreen::lastBlock (run.demo->readStandardOutput()).joinIntoString ("\n");
        // Subtracting the window's position gives window coordinates, which can be checked against
        // presetPanel and clipped from window captures.
        const auto presetNameArea = *nameLabel - run.x.getGeometry (*run.window).getPosition();
        ASSERT_TRUE (presetPanel.contains (presetNameArea)) << presetNameArea.toString();

        struct Case { const char* file; bool taken; };
        // Taken in this order: the refused file is loaded after "Studio" has replaced "Live Set".
        const Case cases[] = { { "studio.qpr", true }, { "broken.qpr", false } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.file);
            // Counting uploads first lets the wait below see a new one, whatever earlier runs or
            // cases sent.
            const auto uploadsBefore = traceLinesStartingWith (*run.demo, "app>dev 01 01 ").size();

            ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, loadButton));
            FileDialog chooser (run.x, run.display);
            // Up to 20 s for the chooser window; on failure the main window is saved to show what
            // appeared instead.
            const bool opened = chooser.open ("Select preset to load...", 20000);
            if (! opened)
                WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-preset-no-chooser");
            ASSERT_TRUE (opened);
            WindowTestSupport::saveScreenshot (run.x.capture (*chooser.getWindow()), "demo-preset-chooser");

            // The chooser opens in the working folder; the name goes into its file box.
            ASSERT_TRUE (chooser.enterFileName (c.file));
            WindowTestSupport::saveScreenshot (run.x.capture (*chooser.getWindow()), "demo-preset-chooser-typed");
            ASSERT_TRUE (chooser.press ("Open"));

            // Both cases wait for a new upload, the refused file as well.
            ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return traceLinesStartingWith (*run.demo, "app>dev 01 01 ").size() > uploadsBefore; }, 10000));
            // The chooser and then the progress window have closed.
            ASSERT_TRUE (run.x.waitForWindowGone ("Select preset to load...", 10000));
            // The progress window is waited on after the chooser, so both are gone before the
            // outcome is checked.
            ASSERT_TRUE (run.x.waitForWindowGone ("Loading a preset", 10000));

            if (c.taken)
            {
                ASSERT_TRUE (WindowTestSupport::waitFor ([&] {
                    return run.demo->readStandardOutput().contains ("I preset: loaded \"Studio\""); }, 10000))
                    << run.demo->readStandardOutput();
                // The file's name, read where the controller's was.
                EXPECT_TRUE (WindowTestSupport::waitFor ([&]
                {
                    // The "Studio" label must have exactly the bounds that "Live Set" had.
                    return ReportedScreen::labelBounds (run.demo->readStandardOutput(), "Studio") == nameLabel;
                }, 10000)) << ReportedScreen::lastBlock (run.demo->readStandardOutput()).joinIntoString ("\n");
                juce::Image shown;
                // Polls captures of the name area until the pixels read as "Studio"; shown keeps
                // the last image for the failure message.
                const auto read = WindowTestSupport::waitFor ([&]
                {
                    shown = run.x.capture (*run.window).getClippedImage (presetNameArea);
                    return ShownText::showsLine (shown, "Studio");
                }, 10000);
                WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-preset-loaded");
                EXPECT_TRUE (read) << "the preset name reads as: " << ShownText::readLine (shown).joinIntoString (" | ");
            }
            else
            {
                // A refusal is expected as a window titled "Load preset".
                const auto box = run.x.waitForWindow ("Load preset", 10000);
                ASSERT_TRUE (box.has_value()) << "the refusal is shown";
                WindowTestSupport::saveScreenshot (run.x.capture (*box), "demo-preset-refused");
                ASSERT_TRUE (key (run.display, "Return"));
                // The box counts as closed once its window no longer reports a title.
                EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return run.x.getTitle (*box).isEmpty(); }, 5000));
            }
        }
    }
}
