#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
    // What a user tolerates between closing the window and the app being gone.
    constexpr int exitLimitMs = 2000;

    // How many viewable windows carry this title.
    int countWindows (DemoRun& run, const juce::String& title)
    {
        const auto found = WindowTestSupport::runOnDisplay (run.display, "xdotool search --onlyvisible --name '^" + title + "$'");
        auto lines = juce::StringArray::fromLines (found.second);
        lines.removeEmptyStrings();
        return lines.size();
    }

    // "Leave update mode" only restarts the controller: closing the window while
    // it runs asks nothing, waits for no controller and exits at once.
    TEST (DemoQuitQuestion, ClosingWhileLeavingUpdateModeExitsWithoutAsking)
    {
        DemoRun run;
        // The bootloader takes the restart command 1.5 s late: long enough to close the window meanwhile.
        ASSERT_TRUE (run.startConnected ({ "--firmware-write-delay-ms=1500" }));

        // Restarted from its own front panel, not by the app: the app asks
        // whether the device in update mode is ours before it offers anything.
        run.command ("bootloader");
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.button ("It is my Quorvelium").has_value(); }, 15000))
            << run.screen->lastBlock().joinIntoString ("\n");
        ASSERT_TRUE (run.clickOnScreen (run.screen->button ("It is my Quorvelium")->getCentre()));
        ASSERT_TRUE (run.screen->waitUntil ([] (const DemoScreen& s) { return s.button ("Leave update mode").has_value(); }, 15000))
            << run.screen->lastBlock().joinIntoString ("\n");
        ASSERT_TRUE (run.clickOnScreen (run.screen->button ("Leave update mode")->getCentre()));
        ASSERT_TRUE (run.x.waitForWindow ("Leaving update mode", 10000).has_value());

        ASSERT_EQ (countWindows (run, "Leaving update mode"), 1) << "still restarting the controller";
        const auto asked = juce::Time::getMillisecondCounter();
        run.x.requestClose (*run.window);
        const auto status = run.demo->waitForExit (exitLimitMs);
        const auto took = juce::Time::getMillisecondCounter() - asked;
        if (! status)
            WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-quit-leaving-update-mode");
        ASSERT_TRUE (status.has_value()) << "no exit within " << exitLimitMs << " ms; a question open: " << countWindows (run, "Quit")
                                         << "\n" << run.demo->describeThreads();
        std::cout << "[ INFO     ] exited " << took << " ms after the close request" << std::endl;
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }

    // While the Quit question of a running update is open, another close
    // request asks nothing more and quits nothing: one question, whose Cancel
    // leaves the update running to its end, and the app answers after it.
    TEST (DemoQuitQuestion, ASecondCloseRequestWhileAskedChangesNothing)
    {
        const juce::File sample (QUORVELIUM_SAMPLE_FIRMWARE_PATH);
        ASSERT_TRUE (sample.existsAsFile()) << "made by the build";

        DemoRun run;
        // About 11 s of writing: the update runs through all of the below.
        ASSERT_TRUE (run.startConnected ({ "--choose-file=" + sample.getFullPathName(), "--firmware-write-delay-ms=10" }));
        const auto update = run.screen->button ("Update");
        ASSERT_TRUE (update.has_value());
        ASSERT_TRUE (run.clickOnScreen (update->getCentre()));
        ASSERT_TRUE (run.x.waitForWindow ("Updating firmware", 10000).has_value());

        run.x.requestClose (*run.window);
        const auto question = run.x.waitForWindow ("Quit", 10000);
        ASSERT_TRUE (question.has_value());

        // The second request and the Escape for the question go through one
        // X connection, so the app takes them in this order.
        run.x.requestClose (*run.window);
        ASSERT_TRUE (run.x.pressKey (*question, "Escape"));
        EXPECT_TRUE (run.x.waitForWindowGone ("Quit", 10000)) << "questions open: " << countWindows (run, "Quit");
        EXPECT_FALSE (run.demo->hasExited());

        // The update goes on to its end and the app says so.
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return run.trace->text().contains ("\"1.5.0\""); }, 60000))
            << run.trace->text().getLastCharacters (2000);
        EXPECT_TRUE (run.x.waitForWindow ("Firmware update", 20000).has_value());
        EXPECT_EQ (countWindows (run, "Quit"), 0);

        const auto status = run.closeAndWait (exitLimitMs);
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
