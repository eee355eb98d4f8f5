#include "tests/window/DemoScreen.h"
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
        TestProcess demo (QUORVELIUM_DEMO_PATH, environment, { "--report-screen" });
        const DemoScreen screen (demo);

        const auto window = x.waitForWindow ("Quorvelium", 30000);
        ASSERT_TRUE (window.has_value()) << demo.readStandardError();
        const auto origin = x.getGeometry (*window).getPosition();

        // Every answer the panels need has come back.
        const juce::StringArray answers { "dev>app 01 7F ", "dev>app 01 01 ", "dev>app 01 7E " };
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return traceHas (demo, answers); }, 20000)) << demo.readStandardOutput();
        EXPECT_TRUE (traceHas (demo, { "app>dev 02 7F 0", "app>dev 02 01 0", "app>dev 02 7E 0" }));

        // The header shows the device (each text where the window says it put it,
        // and drawn there) and a few log lines are listed.
        const juce::StringArray deviceTexts { "QV1-2412-0173", "HW version 2.4", "Firmware 1.4.2", "Live Set" };
        juce::Image logs;
        EXPECT_TRUE (WindowTestSupport::waitFor ([&]
        {
            logs = x.capture (*window);
            const auto headerBackground = logs.getPixelAt (2, 2);
            for (const auto& text : deviceTexts)
            {
                const auto shown = screen.label (text);
                if (! shown || ! header.contains (*shown - origin)
                    || WindowTestSupport::countPixelsNotOf (logs, headerBackground, *shown - origin) < 20)
                    return false;
            }
            return WindowTestSupport::countBrightPixels (logs, tableBody) > 100;
        }, 20000)) << "the header shows the device and log lines are listed\n" << screen.lastBlock().joinIntoString ("\n");
        WindowTestSupport::saveScreenshot (logs, "demo-logs");

        ASSERT_TRUE (WindowTestSupport::click (xvfb.getDisplayName(), *window, midiTab));
        juce::Image midi;
        EXPECT_TRUE (WindowTestSupport::waitFor ([&]
        {
            midi = x.capture (*window);
            return WindowTestSupport::countBrightPixels (midi, tableBody) > 2000
                && WindowTestSupport::countDifferentPixels (logs, midi, tableBody) > 1000;
        }, 20000)) << "the monitor is full of traffic";
        WindowTestSupport::saveScreenshot (midi, "demo-midi");

        x.requestClose (*window);
        const auto status = demo.waitForExit (20000);
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (demo.readStandardError(), "");
    }
}
