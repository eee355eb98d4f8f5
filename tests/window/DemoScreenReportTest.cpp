#include "tests/window/TestProcess.h"
#include "tests/window/WindowTestSupport.h"
#include "tests/window/XClient.h"
#include "tests/window/XvfbSession.h"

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
        XvfbSession xvfb;
        ASSERT_TRUE (xvfb.isRunning());
        XClient x (xvfb.getDisplayName());
        ASSERT_TRUE (x.isConnected());

        juce::StringPairArray environment;
        environment.set ("DISPLAY", xvfb.getDisplayName());
        TestProcess demo (QUORVELIUM_DEMO_PATH, environment, { "--report-screen" });

        const auto window = x.waitForWindow ("Quorvelium", 30000);
        ASSERT_TRUE (window.has_value()) << demo.readStandardError();

        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return blockHas (demo, "screen label \"Connected\""); }, 15000))
            << demo.readStandardOutput();
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return blockHas (demo, "\"QV1-2412-0173\""); }, 10000));
        EXPECT_TRUE (blockHas (demo, juce::String ("screen window \"Quorvelium ") + QUORVELIUM_VERSION + "\" 800x540"));
        EXPECT_TRUE (blockHas (demo, "screen tab 0 \"Logs\" current "));
        EXPECT_TRUE (blockHas (demo, "screen tab 3 \"Snapshots\" other "));

        const auto preset = tabBounds (demo, "Preset");
        ASSERT_TRUE (preset.has_value());
        const auto windowBounds = x.getGeometry (*window);
        ASSERT_TRUE (WindowTestSupport::click (xvfb.getDisplayName(), *window, preset->getCentre() - windowBounds.getPosition()));
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return blockHas (demo, "screen tab 2 \"Preset\" current "); }, 10000))
            << lastBlock (demo).joinIntoString ("\n");
        EXPECT_TRUE (blockHas (demo, "screen button \"Load preset\""));

        x.requestClose (*window);
        const auto status = demo.waitForExit (20000);
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (*status, 0);
    }

    TEST (DemoScreenReport, SilentUnlessAsked)
    {
        XvfbSession xvfb;
        ASSERT_TRUE (xvfb.isRunning());
        XClient x (xvfb.getDisplayName());
        ASSERT_TRUE (x.isConnected());

        juce::StringPairArray environment;
        environment.set ("DISPLAY", xvfb.getDisplayName());
        TestProcess demo (QUORVELIUM_DEMO_PATH, environment);

        const auto window = x.waitForWindow ("Quorvelium", 30000);
        ASSERT_TRUE (window.has_value());
        // Once the device has answered, a report would long have been printed.
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return demo.readStandardOutput().contains ("dev>app 01 7F "); }, 15000));
        EXPECT_FALSE (demo.readStandardOutput().contains ("screen begin"));

        x.requestClose (*window);
        EXPECT_TRUE (demo.waitForExit (20000).has_value());
    }
}
