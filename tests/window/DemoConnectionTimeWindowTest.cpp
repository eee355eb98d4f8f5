#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
    // The README's word: the app finds the controller within a second.
    constexpr int claimMs = 1000;
    // A report of the screen comes every 250 ms and is read every 50 ms: what
    // the window shows is seen up to this much after it is shown.
    constexpr int reportLagMs = 300;

    // The app has found the controller when it asks for its identity: that
    // request leaves in the same step that shows "Connected".
    const juce::String identityRequest { "app>dev 02 7F " };

    std::optional<juce::uint32> whenConnectedShows (DemoRun& run, int timeoutMs)
    {
        std::optional<juce::uint32> seen;
        WindowTestSupport::waitFor ([&]
        {
            if (run.screen->has ("screen label \"Connected\""))
                seen = juce::Time::getMillisecondCounter();
            return seen.has_value();
        }, timeoutMs);
        return seen;
    }

    // Started with the controller plugged in, the window shows it connected
    // within a second of the start.
    TEST (DemoConnectionTime, FoundWithinASecondOfTheStart)
    {
        DemoRun run;
        const auto started = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (run.startObserved ({ "--trace-times" }));
        const auto windowAfter = juce::Time::getMillisecondCounter() - started;

        const auto shown = whenConnectedShows (run, 20000);
        ASSERT_TRUE (shown.has_value()) << run.screen->lastBlock().joinIntoString ("\n");
        const auto asked = run.trace->firstTime (identityRequest);
        ASSERT_TRUE (asked.has_value()) << run.trace->text();

        const auto foundAfter = (int) (*asked - started), seenAfter = (int) (*shown - started);
        std::cout << "[ INFO     ] from the start: window seen after " << windowAfter << " ms, controller found after "
                  << foundAfter << " ms, \"Connected\" seen after " << seenAfter << " ms" << std::endl;
        EXPECT_LE (foundAfter, claimMs);
        EXPECT_LE (seenAfter, claimMs + reportLagMs);
        run.closeAndWait (20000);
    }

    // Started without it, the controller's ports appear later: the window shows
    // it connected within a second of their appearing, wherever that falls.
    TEST (DemoConnectionTime, FoundWithinASecondOfItsPortsAppearing)
    {
        DemoRun run;
        ASSERT_TRUE (run.startObserved ({ "--trace-times", "--unplugged" }));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.has ("screen label \"Disconnected\""); }, 20000))
            << run.screen->lastBlock().joinIntoString ("\n");

        // Several plug-ins at different points of the app's own timing.
        for (const auto pause : { 0, 370, 730 })
        {
            SCOPED_TRACE ("plugged in " + juce::String (pause) + " ms after the last check");
            const auto before = run.trace->count ("demo plug in");
            const auto asksBefore = run.trace->count (identityRequest);
            juce::Thread::sleep (pause);
            run.command ("plug in");
            ASSERT_TRUE (run.trace->waitForCount ("demo plug in", before + 1, 5000));
            const auto shown = whenConnectedShows (run, 20000);
            ASSERT_TRUE (shown.has_value());
            ASSERT_TRUE (run.trace->waitForCount (identityRequest, asksBefore + 1, 5000));

            // The times of the n-th plug-in and the request after it.
            juce::uint32 pluggedAt = 0, askedAt = 0;
            for (const auto& line : juce::StringArray::fromLines (run.trace->text()))
            {
                const auto at = (juce::uint32) line.fromLastOccurrenceOf (" @", false, false).getLargeIntValue();
                if (line.startsWith ("demo plug in"))
                    pluggedAt = at;
                else if (line.startsWith (identityRequest) && askedAt < pluggedAt)
                    askedAt = at;
            }
            ASSERT_GE (askedAt, pluggedAt);

            const auto foundAfter = (int) (askedAt - pluggedAt), seenAfter = (int) (*shown - pluggedAt);
            std::cout << "[ INFO     ] from the ports appearing: controller found after " << foundAfter
                      << " ms, \"Connected\" seen after " << seenAfter << " ms" << std::endl;
            EXPECT_LE (foundAfter, claimMs);
            EXPECT_LE (seenAfter, claimMs + reportLagMs);

            run.command ("unplug");
            ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.has ("screen label \"Disconnected\""); }, 20000));
        }

        run.closeAndWait (20000);
    }
}
