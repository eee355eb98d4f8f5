/*
 * Runs the demo against its virtual controller with --report-screen and checks the window from
 * outside. The trace must show the answers and requests the panels need. The header figures are
 * located from the demo's screen report and then read with ShownText from a window capture. The
 * log table, and the MIDI table after a real click on its tab, must fill with bright pixels. The
 * window is closed through X, and the run must end with status 0 and nothing on standard error.
 */
#include "tests/window/DemoRun.h"
#include "tests/window/ReportedScreen.h"
#include "tests/window/ShownText.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // These are fixed areas and points in window coordinates, which the pixel checks and the click
    // rely on.
    const juce::Rectangle<int> header { 0, 0, 800, 76 };
    const juce::Rectangle<int> tableBody { 10, 145, 780, 330 };
    const juce::Point<int> midiTab { 99, 98 };

    // True only when each prefix starts at least one line; an empty list of prefixes gives true.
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
        DemoRun run;
        ASSERT_TRUE (run.start ({ "--report-screen" }));

        // Every answer the panels need has come back.
        const juce::StringArray answers { "dev>app 01 7F ", "dev>app 01 01 ", "dev>app 01 7E " };
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return traceHas (*run.demo, answers); }, 20000)) << run.demo->readStandardOutput();
        // Checked once, without waiting: the requests go out before their answers, which have
        // already been seen.
        EXPECT_TRUE (traceHas (*run.demo, { "app>dev 02 7F 0", "app>dev 02 01 0", "app>dev 02 7E 0" }));

        // The header shows the device's figures, read where the demo says each
        // one is (its hardware line says 2.3 until the controller has answered).
        for (const juce::String figure : { "QV1-2412-0173", "HW version 2.4", "Firmware 1.4.2", "Live Set" })
        {
            SCOPED_TRACE (figure);
            std::optional<juce::Rectangle<int>> reported;
            ASSERT_TRUE (WindowTestSupport::waitFor ([&]
            {
                reported = ReportedScreen::labelBounds (run.demo->readStandardOutput(), figure);
                return reported.has_value();
            }, 20000)) << "no label says so:\n" << ReportedScreen::lastBlock (run.demo->readStandardOutput()).joinIntoString ("\n");
            // The reported bounds are on the screen, so the window's position is taken off to get
            // an area within the captured image.
            const auto area = *reported - run.x.getGeometry (*run.window).getPosition();
            EXPECT_TRUE (header.contains (area)) << area.toString();

            juce::Image shown;
            const auto read = WindowTestSupport::waitFor ([&]
            {
                // The capture is clipped to the label so that only its text is read.
                shown = run.x.capture (*run.window).getClippedImage (area);
                return ShownText::showsLine (shown, figure);
            }, 10000);
            // A screenshot is saved only when the figure could not be read.
            if (! read)
                WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-header-unread");
            EXPECT_TRUE (read) << "read as: " << ShownText::readLine (shown).joinIntoString (" | ");
        }

        // A few log lines are listed.
        juce::Image logs;
        EXPECT_TRUE (WindowTestSupport::waitFor ([&]
        {
            logs = run.x.capture (*run.window);
            // More than 100 bright pixels in the table body is taken as log lines being listed.
            return WindowTestSupport::countBrightPixels (logs, tableBody) > 100;
        }, 20000)) << "log lines are listed";
        WindowTestSupport::saveScreenshot (logs, "demo-logs");

        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, midiTab));
        juce::Image midi;
        EXPECT_TRUE (WindowTestSupport::waitFor ([&]
        {
            midi = run.x.capture (*run.window);
            // The table must be brighter and must also differ from the log capture by over 1000
            // pixels, so a log table still on screen does not pass.
            return WindowTestSupport::countBrightPixels (midi, tableBody) > 2000
                && WindowTestSupport::countDifferentPixels (logs, midi, tableBody) > 1000;
        }, 20000)) << "the monitor is full of traffic";
        WindowTestSupport::saveScreenshot (midi, "demo-midi");

        // The close is requested through X, and the exit status and standard error are then
        // checked.
        run.x.requestClose (*run.window);
        const auto status = run.demo->waitForExit (20000);
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
