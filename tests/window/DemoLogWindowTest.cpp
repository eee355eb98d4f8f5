#include "tests/window/DemoRun.h"
#include "tests/window/FileDialog.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
    // Window coordinates of the log view's parts at the default window size.
    const juce::Point<int> firstRow { 300, 152 }, thirdRow { 300, 196 };
    const juce::Point<int> copyButton { 477, 512 }, saveButton { 612, 512 };
    const juce::Point<int> snapshotsTab { 230, 98 };

    juce::StringArray traceLinesStartingWith (TestProcess& demo, const juce::String& prefix)
    {
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
            if (line.startsWith (prefix))
                found.add (line);
        return found;
    }

    // "1519 D ui: display 58 fps" -> "D ui: display 58 fps", checking the leading milliseconds.
    juce::String logTextOfRow (const juce::String& row)
    {
        const auto space = row.indexOfChar (' ');
        if (space <= 0 || ! row.substring (0, space).containsOnly ("0123456789"))
            return {};
        return row.substring (space + 1);
    }

    // The device log in a real window: select rows and copy them, save the log
    // through the file dialog, and ask for the snapshots by switching tabs.
    TEST (DemoLogWindow, CopiesAndSavesTheDeviceLog)
    {
        DemoRun run;
        // The save dialog opens in Documents or else home: make that the demo's folder.
        run.environment.set ("HOME", run.folder.getFullPathName());
        ASSERT_TRUE (run.start());

        // The device logs every second or two: wait until the table shows a third row.
        const juce::Rectangle<int> thirdRowBand { 10, thirdRow.y - 8, 780, 16 };
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            return WindowTestSupport::countBrightPixels (run.x.capture (*run.window), thirdRowBand) > 20;
        }, 30000)) << "three log rows are listed";
        juce::StringArray logged;
        for (const auto& line : traceLinesStartingWith (*run.demo, "dev>app 7F 00 "))
            logged.add (line.fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false)
                            .fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false));

        // Rows 1 to 3 selected: the copy button appears and copies them as a fenced block.
        const auto beforeSelection = run.x.capture (*run.window);
        const juce::Rectangle<int> copyButtonArea { copyButton.x - 40, copyButton.y - 8, 80, 16 };
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, firstRow));
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, thirdRow, true));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            return WindowTestSupport::countDifferentPixels (beforeSelection, run.x.capture (*run.window), copyButtonArea) > 30;
        }, 5000)) << "the copy button appears with the selection";
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-log-selection");
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, copyButton));

        int clipStatus = -1;
        juce::String clipboard;
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            std::tie (clipStatus, clipboard) = WindowTestSupport::runOnDisplay (run.display, "xclip -o -selection clipboard");
            return clipStatus == 0 && clipboard.startsWith ("```");
        }, 5000)) << clipboard;
        const auto clipLines = juce::StringArray::fromTokens (clipboard, "\n", "");
        ASSERT_EQ (clipLines.size(), 6) << clipboard;   // fence, three rows, fence, and the empty rest after the last \n
        EXPECT_EQ (clipLines[0], "```");
        EXPECT_EQ (clipLines[4], "```");
        EXPECT_EQ (clipLines[5], "");
        // The three rows are three consecutive log messages of the device.
        const auto first = logged.indexOf (logTextOfRow (clipLines[1]));
        ASSERT_GE (first, 0) << clipboard;
        for (int i = 2; i <= 3; ++i)
            EXPECT_EQ (logTextOfRow (clipLines[i]), logged[first + i - 1]) << clipboard;

        // "Save log" through the dialog, into the demo's working folder.
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, saveButton));
        FileDialog dialog (run.x, run.display);
        ASSERT_TRUE (dialog.open ("Save Log messages as...", 20000));
        ASSERT_TRUE (dialog.enterFileName ("saved.txt"));
        ASSERT_TRUE (dialog.press ("Save"));

        const auto saved = run.folder.getChildFile ("saved.txt");
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return saved.getSize() > 0; }, 10000));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (saved.loadFileAsData (bytes));
        const auto text = bytes.toString();
        EXPECT_EQ (text.indexOfChar (0), -1);
        EXPECT_FALSE (bytes.isEmpty());
        EXPECT_EQ (static_cast<const char*> (bytes.getData())[bytes.getSize() - 1], '\n');
        auto savedLines = juce::StringArray::fromTokens (text, "\n", "");
        savedLines.removeString ({});   // after the final line end
        EXPECT_GE (savedLines.size(), 3);
        for (const auto& line : savedLines)
        {
            EXPECT_TRUE (line.endsWith ("\r")) << "each row ends with CR LF";
            EXPECT_TRUE (logTextOfRow (line.trimCharactersAtEnd ("\r")).isNotEmpty()) << line;
        }

        // Switching to "Snapshots" asks the device for its snapshot list.
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, snapshotsTab));
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return traceLinesStartingWith (*run.demo, "dev>app 01 05 ").size() == 1; }, 5000));
        EXPECT_EQ (traceLinesStartingWith (*run.demo, "app>dev 02 05 0").size(), 1);

        run.x.requestClose (*run.window);
        EXPECT_EQ (run.demo->waitForExit (20000).value_or (-1), 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
