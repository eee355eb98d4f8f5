#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The last complete block the demo printed (see ScreenReport).
    juce::StringArray lastBlock (const TestProcess& demo)
    {
        juce::StringArray block, current;
        for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
        {
            if (line == "screen begin") current.clear();
            current.add (line);
            if (line == "screen end")   block = current;
        }
        return block;
    }

    juce::String focusOf (const TestProcess& demo)
    {
        for (const auto& line : lastBlock (demo))
            if (line.startsWith ("screen focus "))
                return line.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);
        return {};
    }

    bool blockHas (const TestProcess& demo, const juce::String& text)
    {
        return lastBlock (demo).joinIntoString ("\n").contains (text);
    }

    bool key (const juce::String& display, const juce::String& keys)
    {
        return WindowTestSupport::runOnDisplay (display, "xdotool key " + keys).first == 0;
    }

    // Tab until the report shows the focus on `name`; each press waits for the
    // focus to move. False when it never gets there.
    bool tabTo (const juce::String& display, const TestProcess& demo, const juce::String& name)
    {
        for (int presses = 0; presses < 80; ++presses)
        {
            if (focusOf (demo) == name)
                return true;
            const auto before = focusOf (demo);
            if (! key (display, "Tab"))
                return false;
            // The report comes every 250 ms when anything changed; at the end of the order the focus stays.
            if (! WindowTestSupport::waitFor ([&] { return focusOf (demo) != before; }, 3000))
                return false;
        }
        return false;
    }

    // The keyboard alone, through the real X server: the window hands the focus
    // to its first control, Tab reaches "Update", Return opens the firmware chooser.
    TEST (DemoKeyboard, TabAndReturnReachAndPressTheControls)
    {
        DemoRun run;
        ASSERT_TRUE (run.start ({ "--report-screen" }));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return blockHas (*run.demo, "screen label \"Connected\""); }, 15000));
        ASSERT_EQ (WindowTestSupport::runOnDisplay (run.display, "xdotool windowfocus --sync " + juce::String (*run.window)).first, 0);
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return focusOf (*run.demo).isNotEmpty(); }, 10000))
            << "the window gives the focus to its first control\n" << lastBlock (*run.demo).joinIntoString ("\n");

        ASSERT_TRUE (tabTo (run.display, *run.demo, "Update")) << lastBlock (*run.demo).joinIntoString ("\n");
        ASSERT_TRUE (key (run.display, "Return"));
        const auto chooser = run.x.waitForWindow ("Select firmware to upload...", 15000);
        ASSERT_TRUE (chooser.has_value()) << "Return on the focused \"Update\" opens the chooser";
        // The demo, with its chooser still open, ends with the run.
    }
}
