#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The last complete block the demo printed, one line per entry.
    juce::StringArray lastBlock (const TestProcess& demo)
    {
        const auto lines = juce::StringArray::fromLines (demo.readStandardOutput());
        juce::StringArray block, current;
        bool inside = false;
        for (const auto& line : lines)
        {
            if (line == "screen begin")     { inside = true; current.clear(); }
            if (inside)                     current.add (line);
            if (line == "screen end")       { inside = false; block = current; }
        }
        return block;
    }

    bool blockHas (const TestProcess& demo, const juce::String& text)
    {
        for (const auto& line : lastBlock (demo))
            if (line.contains (text))
                return true;
        return false;
    }

    // Screen bounds of a tab from a line such as: screen tab 2 "Preset" other 190 98 96 22
    std::optional<juce::Rectangle<int>> tabBounds (const TestProcess& demo, const juce::String& name)
    {
        for (const auto& line : lastBlock (demo))
        {
            if (! line.startsWith ("screen tab ") || ! line.contains ("\"" + name + "\""))
                continue;
            const auto numbers = juce::StringArray::fromTokens (line.fromLastOccurrenceOf ("\"", false, false), true);
            if (numbers.size() == 6)
                return juce::Rectangle<int> (numbers[2].getIntValue(), numbers[3].getIntValue(),
                                             numbers[4].getIntValue(), numbers[5].getIntValue());
        }
        return std::nullopt;
    }

    // What the Wine smoke test relies on, checked on Linux where the window can
    // also be inspected directly: the report shows the connection, the device's
    // figures and the tabs, with tab bounds a click can use.
    TEST (DemoScreenReport, ShowsStatusAndTabsAndFollowsAClick)
    {
        DemoRun run;
        ASSERT_TRUE (run.start ({ "--report-screen" }));

        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return blockHas (*run.demo, "screen label \"Connected\""); }, 15000))
            << run.demo->readStandardOutput();
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return blockHas (*run.demo, "\"QV1-2412-0173\""); }, 10000));
        EXPECT_TRUE (blockHas (*run.demo, juce::String ("screen window \"Quorvelium ") + QUORVELIUM_VERSION + "\" 800x540"));
        EXPECT_TRUE (blockHas (*run.demo, "screen tab 0 \"Logs\" current "));
        EXPECT_TRUE (blockHas (*run.demo, "screen tab 3 \"Snapshots\" other "));

        const auto preset = tabBounds (*run.demo, "Preset");
        ASSERT_TRUE (preset.has_value());
        const auto windowBounds = run.x.getGeometry (*run.window);
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, preset->getCentre() - windowBounds.getPosition()));
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return blockHas (*run.demo, "screen tab 2 \"Preset\" current "); }, 10000))
            << lastBlock (*run.demo).joinIntoString ("\n");
        EXPECT_TRUE (blockHas (*run.demo, "screen button \"Load preset\""));

        run.x.requestClose (*run.window);
        const auto status = run.demo->waitForExit (20000);
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (*status, 0);
    }

    TEST (DemoScreenReport, SilentUnlessAsked)
    {
        DemoRun run;
        ASSERT_TRUE (run.start());
        // Once the device has answered, a report would long have been printed.
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return run.demo->readStandardOutput().contains ("dev>app 01 7F "); }, 15000));
        EXPECT_FALSE (run.demo->readStandardOutput().contains ("screen begin"));

        run.x.requestClose (*run.window);
        EXPECT_TRUE (run.demo->waitForExit (20000).has_value());
    }
}
