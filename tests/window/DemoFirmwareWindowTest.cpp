#include "tests/window/DemoRun.h"
#include "tests/window/FileDialog.h"
#include "tests/window/ShownText.h"
#include "tests/window/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // "Update" on the firmware panel at the default window size (our own window).
    const juce::Point<int> updateButton { 460, 51 };

    int countTraceLines (TestProcess& demo, const juce::String& prefix, const juce::String& containing = {})
    {
        int count = 0;
        for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
            if (line.startsWith (prefix) && line.contains (containing))
                ++count;
        return count;
    }

    // The demo as a user meets it: "Update", the sample image picked in the real
    // file chooser, and the virtual controller back with the image's version.
    TEST (DemoFirmwareWindow, UpdatesTheVirtualControllerWithTheSampleImage)
    {
        const juce::File sample (QUORVELIUM_SAMPLE_FIRMWARE_PATH);
        ASSERT_TRUE (sample.existsAsFile()) << "made by the build";

        DemoRun run;
        ASSERT_TRUE (run.start());
        ASSERT_TRUE (WindowTestSupport::waitFor ([&] { return countTraceLines (*run.demo, "dev>app 01 7F ", "\"1.4.2\"") > 0; }, 20000));

        ASSERT_TRUE (WindowTestSupport::click (run.display, *run.window, updateButton));
        FileDialog chooser (run.x, run.display);
        ASSERT_TRUE (chooser.open ("Select firmware to upload...", 20000));
        EXPECT_EQ (countTraceLines (*run.demo, "app>dev 7F 7F "), 0) << "nothing is sent before a file is chosen";

        ASSERT_TRUE (chooser.enterFileName (sample.getFullPathName()));
        ASSERT_TRUE (chooser.press ("Open"));

        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return countTraceLines (*run.demo, "app>dev 7F 7F ") == 1; }, 10000));
        EXPECT_TRUE (run.x.waitForWindow ("Updating firmware", 10000).has_value());

        // Back as a MIDI device, asked for its identity, reporting the new version.
        EXPECT_TRUE (WindowTestSupport::waitFor ([&] { return countTraceLines (*run.demo, "dev>app 01 7F ", "\"1.5.0\"") > 0; }, 60000))
            << run.demo->readStandardOutput();
        const auto told = run.x.waitForWindow ("Firmware update", 15000);
        ASSERT_TRUE (told.has_value());
        WindowTestSupport::saveScreenshot (run.x.capture (*run.window), "demo-firmware-updated");

        // Return on the message box itself, once it takes input (its button
        // lights up under the pointer): until it has gone the main window is blocked.
        const auto okButton = ShownText::waitForWord (run.x, *told, "OK", 10000);
        ASSERT_TRUE (okButton.has_value()) << "the box shows its button";
        ASSERT_TRUE (WindowTestSupport::waitFor ([&]
        {
            return WindowTestSupport::lightsUpUnderPointer (run.display, *told, okButton->getCentre(), { 4, 4 }, *okButton,
                                                            [&] { return run.x.capture (*told); });
        }, 20000)) << "the box answers the pointer";
        ASSERT_TRUE (run.x.pressKey (*told, "Return"));
        EXPECT_TRUE (run.x.waitForWindowGone ("Firmware update", 10000)) << "one Return closes the box";

        run.x.requestClose (*run.window);
        const auto exitStatus = run.demo->waitForExit (20000);
        EXPECT_EQ (exitStatus.value_or (-1), 0)
            << (exitStatus ? juce::String() : "the demo is still running:\n" + run.demo->describeThreads()
                                                + "\nits output ends:\n" + run.demo->readStandardOutput().getLastCharacters (3000));
        EXPECT_EQ (run.demo->readStandardError(), "");
    }
}
