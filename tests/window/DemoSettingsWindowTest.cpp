#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    juce::String keptValue (const juce::File& settings, const juce::String& name)
    {
        if (const auto xml = juce::parseXML (settings))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == name)
                    return value->getStringAttribute ("val");
        return {};
    }

    // The window's place and the display scale chosen under "View" are kept
    // in the settings file the demo was given, and taken again at its next start.
    TEST (DemoSettings, TheWindowPlaceAndScaleComeBackAtTheNextStart)
    {
        DemoRun run;
        const auto settings = run.folder.getChildFile ("kept.settings");
        const juce::StringArray arguments { "--unplugged", "--report-screen", "--settings=kept.settings" };

        ASSERT_TRUE (run.start (arguments));
        EXPECT_EQ (run.x.getGeometry (*run.window).getWidth(), 800);

        // Moved as a window manager would move it.
        ASSERT_EQ (WindowTestSupport::runOnDisplay (run.display, "xdotool windowmove " + juce::String ((juce::int64) *run.window) + " 60 40").first, 0);
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return run.x.getGeometry (*run.window).getPosition() == juce::Point<int> (60, 40); }, 10000));

        // "View", then the third scale down the list (Auto, 100 %, 125 %) from the keyboard.
        // Read where "View" is once the report has seen the window move.
        std::optional<juce::Rectangle<int>> view;
        ASSERT_TRUE (run.screen->waitUntil ([&] (const DemoScreen& s)
        {
            view = s.button ("View");
            return view.has_value() && s.has (" 800x540 at 60 40");
        }, 10000))
            << run.screen->lastBlock().joinIntoString ("\n");
        ASSERT_TRUE (run.clickOnScreen (view->getCentre()));
        // JUCE names its menu windows "menu".
        ASSERT_TRUE (run.x.waitForWindow ("menu", 10000).has_value()) << "the scale menu opens";
        EXPECT_TRUE (keptValue (settings, "displayScale").isEmpty()) << "nothing chosen yet";
        ASSERT_TRUE (run.keys ("Down Down Down Return"));

        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return run.x.getGeometry (*run.window).getWidth() == 1000; }, 10000))
            << "the window grows with the scale at once: " << run.x.getGeometry (*run.window).toString().toStdString();
        EXPECT_EQ (run.x.getGeometry (*run.window).getHeight(), 675);
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return keptValue (settings, "displayScale") == "125"; }, 5000))
            << "kept as soon as it is chosen";
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-settings-scaled");
        const auto before = run.x.getGeometry (*run.window);

        const auto status = run.closeAndWait (20000);
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
        EXPECT_FALSE (keptValue (settings, "windowBounds").isEmpty());

        // The next start: where it was, at the scale chosen.
        ASSERT_TRUE (run.start (arguments));
        EXPECT_EQ (run.x.getGeometry (*run.window), before);

        const auto again = run.closeAndWait (20000);
        ASSERT_TRUE (again.has_value());
        EXPECT_EQ (*again, 0);
    }
}
