#include "tests/window/DemoRun.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The screen report's blocks, each as one text, in the order printed.
    juce::StringArray screenBlocks (const TestProcess& demo)
    {
        juce::StringArray blocks, current;
        bool inside = false;
        for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
        {
            if (line == "screen begin") { inside = true; current.clear(); }
            if (inside)                 current.add (line);
            if (line == "screen end")   { inside = false; blocks.add (current.joinIntoString ("\n")); }
        }
        return blocks;
    }

    bool lastBlockHas (const TestProcess& demo, const juce::String& text)
    {
        const auto blocks = screenBlocks (demo);
        return ! blocks.isEmpty() && blocks[blocks.size() - 1].contains (text);
    }

    juce::StringArray traceLines (const TestProcess& demo, const juce::String& prefix)
    {
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
            if (line.startsWith (prefix))
                found.add (line);
        return found;
    }

    // The system's millisecond counter at the end of a timed trace line ("... @12345").
    juce::int64 traceTime (const juce::String& line)
    {
        return line.fromLastOccurrenceOf (" @", false, false).getLargeIntValue();
    }

    const juce::String question { "A device in update mode was found. Update it only if it is your Quorvelium." };

    struct DemoBootloaderWindow : public ::testing::Test
    {
        DemoRun run;

        void start (const juce::StringArray& options) { ASSERT_TRUE (run.start (options)); }

        void quit()
        {
            run.x.requestClose (*run.window);
            const auto exitStatus = run.demo->waitForExit (20000);
            EXPECT_EQ (exitStatus.value_or (-1), 0) << run.demo->readStandardOutput().getLastCharacters (3000);
            EXPECT_EQ (run.demo->readStandardError(), "");
        }
    };

    // Another board's bootloader (the same USB identifiers) beside the
    // connected controller: the controller stays connected, nothing asks, and
    // nothing opens that device.
    TEST_F (DemoBootloaderWindow, AnotherBoardsBootloaderBesideTheControllerChangesNothing)
    {
        start ({ "--bootloader-present", "--report-screen", "--trace-times" });

        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return lastBlockHas (*run.demo, "\"QV1-2412-0173\""); }, 20000))
            << run.demo->readStandardOutput().getLastCharacters (3000);
        const auto answered = traceLines (*run.demo, "dev>app 01 7F ");
        ASSERT_FALSE (answered.isEmpty());

        // Three more of the app's one-second looks, told by the controller's own trace lines.
        const auto from = traceTime (answered[0]);
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            const auto lines = traceLines (*run.demo, "dev>app ");
            return ! lines.isEmpty() && traceTime (lines[lines.size() - 1]) > from + 3000;
        }, 20000));

        for (const auto& block : screenBlocks (*run.demo))
            EXPECT_FALSE (block.contains ("\"Update mode\"")) << block;
        EXPECT_TRUE (lastBlockHas (*run.demo, "screen label \"Connected\""));
        EXPECT_FALSE (lastBlockHas (*run.demo, question));
        EXPECT_TRUE (traceLines (*run.demo, "hid ").isEmpty()) << "the device was never opened";
        quit();
    }

    // Started with a device in update mode and no controller: the question
    // comes first; only after the user says it is theirs does it count.
    TEST_F (DemoBootloaderWindow, ADeviceInUpdateModeAtTheStartIsAskedAboutFirst)
    {
        start ({ "--unplugged", "--bootloader-present", "--report-screen" });

        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return lastBlockHas (*run.demo, question); }, 20000))
            << run.demo->readStandardOutput().getLastCharacters (3000);
        EXPECT_TRUE (lastBlockHas (*run.demo, "screen button \"It is my Quorvelium\""));
        EXPECT_TRUE (lastBlockHas (*run.demo, "screen button \"Ignore it\""));
        for (const auto& block : screenBlocks (*run.demo))
            EXPECT_FALSE (block.contains ("screen label \"Update mode\"")) << "nothing before the answer:\n" << block;

        const auto box = run.x.waitForWindow ("Update mode", 5000);
        ASSERT_TRUE (box.has_value());
        ASSERT_TRUE (run.x.pressKey (*box, "Return"));   // the first button: it is theirs

        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return lastBlockHas (*run.demo, "screen label \"Update mode\""); }, 10000))
            << run.demo->readStandardOutput().getLastCharacters (3000);
        EXPECT_FALSE (lastBlockHas (*run.demo, question));
        EXPECT_TRUE (traceLines (*run.demo, "hid ").isEmpty()) << "nothing is written before an update is chosen";
        quit();
    }
}
