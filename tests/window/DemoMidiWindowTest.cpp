#include "app/MainComponent.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/TestPlatform.h"
#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"
#include "tests/window/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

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

    // A cell of a row as the screen report gives it ("Time ..., Port 1, Message Clock, ..."); empty when the row has none.
    // The MIDI table's rows in view and a cell of one, by the table's column.
    std::vector<DemoScreen::Row> midiRows (const DemoScreen& screen) { return screen.rows ("MIDI messages"); }

    juce::String cellOf (const DemoScreen::Row& row, MidiRowFormat::Column column)
    {
        return row.cells[(int) column - 1];
    }

    // At the controller's maximum traffic the table names clock, pitch bend and
    // channel aftertouch, and unticking channel 2 (a click, then Tab and Return)
    // hides that channel's rows while the rest keep coming.
    TEST (DemoMidiWindow, NamesEveryMessageAndFiltersAChannelAtMaximumTraffic)
    {
        DemoRun run;
        ASSERT_TRUE (run.startObserved ({ "--max-traffic" }));

        std::optional<DemoScreen::Tab> midiTab;
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { midiTab = s.tab ("MIDI"); return midiTab.has_value(); }, 20000));
        ASSERT_TRUE (run.clickOnScreen (midiTab->bounds.getCentre()));

        std::set<juce::String> names;
        bool channel2Seen = false;
        const auto allNamed = run.screen->waitUntil ([&] (const DemoScreen& s)
        {
            for (const auto& row : midiRows (s))
            {
                names.insert (cellOf (row, MidiRowFormat::Column::message));
                channel2Seen = channel2Seen || cellOf (row, MidiRowFormat::Column::channel) == "2";
            }
            return names.count ("Clock") > 0 && names.count ("Pitch Bend") > 0 && names.count ("Channel Aftertouch") > 0 && channel2Seen;
        }, 30000);
        juce::String seen;
        for (const auto& name : names)
            seen << "[" << name << "] ";
        ASSERT_TRUE (allNamed) << "names seen: " << seen << (channel2Seen ? "" : "; no channel 2 row");
        EXPECT_EQ (names.count ("Unknown"), 0u);
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-midi-names");

        std::optional<juce::Rectangle<int>> channels;
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { channels = s.button ("Channels: All"); return channels.has_value(); }, 5000));
        ASSERT_TRUE (run.clickOnScreen (channels->getCentre()));
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { const auto f = s.focus(); return f && f->name == "All channels"; }, 5000))
            << "the ticks take the keyboard when they open";
        ASSERT_TRUE (run.tabTo ("Channel 2", 5));
        ASSERT_TRUE (run.keys ("Return"));
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s) { return s.button ("Channels: 15 of 16").has_value(); }, 5000));

        // From the report that shows the filter on, several reports of moving rows: none of channel 2.
        juce::StringArray lastBlock;
        int reports = 0, channel1Rows = 0, channel2Rows = 0;
        std::set<juce::String> times;
        EXPECT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s)
        {
            const auto block = s.lastBlock();
            if (block == lastBlock || ! s.button ("Channels: 15 of 16").has_value())
                return false;
            lastBlock = block;
            ++reports;
            for (const auto& row : midiRows (s))
            {
                const auto channel = cellOf (row, MidiRowFormat::Column::channel);
                channel1Rows += channel == "1" ? 1 : 0;
                channel2Rows += channel == "2" ? 1 : 0;
                times.insert (cellOf (row, MidiRowFormat::Column::time));
            }
            return reports >= 8;
        }, 20000));
        EXPECT_EQ (channel2Rows, 0);
        EXPECT_GT (channel1Rows, 0);
        // Rows arrive in bursts within a millisecond: each report shows a moment or two.
        EXPECT_GE (times.size(), 4u) << "the table kept moving";
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-midi-no-channel-2");

        // Escape closes the ticks and keeps the filter.
        ASSERT_TRUE (run.keys ("Escape"));
        EXPECT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s)
        {
            return ! s.button ("All").has_value() && s.button ("Channels: 15 of 16").has_value();
        }, 5000));

        EXPECT_EQ (run.closeAndWait (20000).value_or (-1), 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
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
