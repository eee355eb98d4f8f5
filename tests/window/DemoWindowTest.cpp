#include "tests/window/TestProcess.h"
#include "tests/window/WindowTestSupport.h"
#include "tests/window/XClient.h"
#include "tests/window/XvfbSession.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Rectangle<int> header { 0, 0, 800, 76 };
    const juce::Rectangle<int> tableBody { 10, 145, 780, 330 };
    const juce::Point<int> midiTab { 99, 98 };

    bool traceHas (TestProcess& demo, const juce::StringArray& prefixes)
    {
        const auto lines = juce::StringArray::fromLines (demo.readStandardOutput());
        for (const auto& prefix : prefixes)
        {
            bool found = false;
            for (const auto& line : lines)
                found = found || line.startsWith (prefix);
            if (! found)
                return false;
        }
        return true;
    }

    // The demo against its virtual controller, in a real window: connection,
    // identity, the trace of the conversation, the MIDI and log tables filling up.
    TEST (DemoWindow, ConnectsShowsTheDeviceAndFillsMonitorAndLog)
    {
        XvfbSession xvfb;
        ASSERT_TRUE (xvfb.isRunning());
        XClient x (xvfb.getDisplayName());
        ASSERT_TRUE (x.isConnected());

        juce::StringPairArray environment;
        environment.set ("DISPLAY", xvfb.getDisplayName());
        TestProcess demo (QUORVELIUM_DEMO_PATH, environment);

        const auto window = x.waitForWindow ("Quorvelium", 30000);
        ASSERT_TRUE (window.has_value()) << demo.readStandardError();
        const auto shown = juce::Time::getMillisecondCounter();
        const auto before = x.capture (*window);

        // Every answer the panels need has come back.
        const juce::StringArray answers { "dev>app 01 7F ", "dev>app 01 01 ", "dev>app 01 7E " };
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return traceHas (demo, answers); }, 10000)) << demo.readStandardOutput();
        const auto answeredAfter = juce::Time::getMillisecondCounter() - shown;
        std::cout << "[ INFO     ] device answered " << answeredAfter << " ms after the window appeared" << std::endl;
        EXPECT_LT (answeredAfter, 5000u);
        EXPECT_TRUE (traceHas (demo, { "app>dev 02 7F 0", "app>dev 02 01 0", "app>dev 02 7E 0" }));

        juce::Thread::sleep (2500);   // a few log lines
        const auto logs = x.capture (*window);
        WindowTestSupport::saveScreenshot (logs, "demo-logs");
        EXPECT_GT (WindowTestSupport::countDifferentPixels (before, logs, header), 500) << "the header shows the device now";
        EXPECT_GT (WindowTestSupport::countBrightPixels (logs, tableBody), 100) << "log lines are listed";

        ASSERT_TRUE (WindowTestSupport::click (xvfb.getDisplayName(), *window, midiTab));
        juce::Thread::sleep (1500);
        const auto midi = x.capture (*window);
        WindowTestSupport::saveScreenshot (midi, "demo-midi");
        EXPECT_GT (WindowTestSupport::countBrightPixels (midi, tableBody), 2000) << "the monitor is full of traffic";
        EXPECT_GT (WindowTestSupport::countDifferentPixels (logs, midi, tableBody), 1000);

        x.requestClose (*window);
        const auto status = demo.waitForExit (20000);
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (demo.readStandardError(), "");
    }
}
