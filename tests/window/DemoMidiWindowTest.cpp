#include "app/MainComponent.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/TestPlatform.h"
#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"
#include "tests/window/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Where a component with this ID sits in the main window, looked up in a main
    // component of the same size laid out here with the MIDI tab in front.
    juce::Rectangle<int> locate (const juce::String& componentId)
    {
        // Components made here open a connection to a display: give them one of
        // their own that outlives the framework in this program, so that no test's
        // display going away can break it.
        static XvfbSession layoutDisplay;
        setenv ("DISPLAY", layoutDisplay.getDisplayName().toRawUTF8(), 1);

        FakeMidiPortSystem ports;
        TestPlatform platform (ports);
        MainComponent main (platform);
        main.getSession().stopPolling();
        main.getTabs().setCurrentTabIndex (MainComponent::midiTab);

        std::function<juce::Component* (juce::Component&)> find = [&] (juce::Component& parent) -> juce::Component*
        {
            for (auto* child : parent.getChildren())
            {
                if (child->getComponentID() == componentId)
                    return child;
                if (auto* found = find (*child))
                    return found;
            }
            return nullptr;
        };

        auto* component = find (main);
        return component == nullptr ? juce::Rectangle<int>() : main.getLocalArea (component, component->getLocalBounds());
    }

    int countTraceLines (TestProcess& demo, const juce::String& prefix)
    {
        int count = 0;
        for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
            count += line.startsWith (prefix) ? 1 : 0;
        return count;
    }

    // The demo with its controller playing as fast as a full-speed USB port allows:
    // the window keeps answering, the monitor pauses, hides clock and shows the rate.
    TEST (DemoMidiWindow, StaysResponsiveAtMaximumTraffic)
    {
        DemoRun run;

        const auto pause = locate ("midi-pause");
        const auto clock = locate ("midi-show-real-time");
        const auto rate = locate ("midi-rate");
        ASSERT_FALSE (pause.isEmpty());
        ASSERT_FALSE (clock.isEmpty());
        ASSERT_FALSE (rate.isEmpty());
        const juce::Rectangle<int> rows { 12, pause.getBottom() + 70, 760, 200 };
        const juce::Point<int> midiTab { 99, 98 }, snapshotsTab { 230, 98 }, presetTab { 160, 98 };

        ASSERT_TRUE (run.start ({ "--max-traffic" }));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countTraceLines (*run.demo, "dev>app 01 7F ") > 0; }, 20000));

        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, midiTab));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            return WindowTestSupport::countBrightPixels (run.x.capture (*run.window), rows) > 2000;
        }, 10000)) << "the monitor fills with traffic";

        // The rate meter shows a rate once its first half second has passed.
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            return WindowTestSupport::countBrightPixels (run.x.capture (*run.window), rate) > 50;
        }, 5000));
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-midi-maximum");

        // Tab switches are answered: each one's request reaches the device. The
        // figure is printed; only a hang fails here (the tight limit is bench/'s).
        for (auto [tab, request] : { std::pair { snapshotsTab, "app>dev 02 05 " }, std::pair { presetTab, "app>dev 02 01 " } })
        {
            const auto before = countTraceLines (*run.demo, request);
            const auto clicked = juce::Time::getMillisecondCounter();
            ASSERT_TRUE (run.x.click (*run.window, tab));
            ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countTraceLines (*run.demo, request) > before; }, 5000));
            const auto answeredAfter = juce::Time::getMillisecondCounter() - clicked;
            std::cout << "[ INFO     ] " << request << "sent " << answeredAfter << " ms after the click" << std::endl;
        }

        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, midiTab));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            return WindowTestSupport::countBrightPixels (run.x.capture (*run.window), rows) > 2000;
        }, 5000));

        // Paused, the rows stand still while the traffic goes on.
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, pause.getCentre()));
        juce::Image still;
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            const auto first = run.x.capture (*run.window);
            juce::Thread::sleep (150);
            still = run.x.capture (*run.window);
            return WindowTestSupport::countDifferentPixels (first, still, rows) == 0;
        }, 5000)) << "the table stays still while paused";
        juce::Thread::sleep (400);
        EXPECT_EQ (WindowTestSupport::countDifferentPixels (still, run.x.capture (*run.window), rows), 0);
        WindowTestSupport::saveScreenshot (still, "demo-midi-paused");

        // Hiding clock changes what the still table shows.
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, clock.getCentre()));
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            return WindowTestSupport::countDifferentPixels (still, run.x.capture (*run.window), rows) > 500;
        }, 5000)) << "the clock rows are hidden";
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-midi-no-clock");

        // Resumed, the rows move again.
        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, pause.getCentre()));
        EXPECT_TRUE (WindowTestSupport::waitFor ([&]
        {
            const auto first = run.x.capture (*run.window);
            juce::Thread::sleep (100);
            return WindowTestSupport::countDifferentPixels (first, run.x.capture (*run.window), rows) > 500;
        }, 5000)) << "the table moves after Resume";

        run.x.requestClose (*run.window);
        EXPECT_EQ (run.demo->waitForExit (20000).value_or (-1), 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
