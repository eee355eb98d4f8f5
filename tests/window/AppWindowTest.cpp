#include "tests/window/TestProcess.h"
#include "tests/window/WindowTestSupport.h"
#include "tests/window/XClient.h"
#include "tests/window/XvfbSession.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour windowBackground (0xFF323E44);

    TEST (AppWindow, OpensTheMainWindowAndQuitsCleanlyWhenClosed)
    {
        XvfbSession xvfb;
        ASSERT_TRUE (xvfb.isRunning()) << "Xvfb did not start";

        XClient x (xvfb.getDisplayName());
        ASSERT_TRUE (x.isConnected());

        // The app keeps its settings under XDG_CONFIG_HOME: a folder of the test's, never the user's.
        juce::TemporaryFile configName;
        const auto config = configName.getFile();
        ASSERT_TRUE (config.createDirectory().wasOk());
        const auto settings = config.getChildFile ("Quorvelium").getChildFile ("Quorvelium.settings");

        juce::StringPairArray environment;
        environment.set ("DISPLAY", xvfb.getDisplayName());
        environment.set ("XDG_CONFIG_HOME", config.getFullPathName());
        TestProcess app (QUORVELIUM_APP_PATH, environment);
        ASSERT_TRUE (app.isStarted());

        const auto window = x.waitForWindow ("Quorvelium", 30000);
        ASSERT_TRUE (window.has_value()) << "no window titled Quorvelium; stderr: " << app.readStandardError();

        // Let the once-a-second poll run a few times with no MIDI system at all.
        juce::Thread::sleep (3500);
        EXPECT_FALSE (app.hasExited());

        // The version set once in the build, shown in the title bar.
        EXPECT_EQ (x.getTitle (*window), juce::String ("Quorvelium ") + QUORVELIUM_VERSION);
        const auto geometry = x.getGeometry (*window);
        EXPECT_EQ (geometry.getWidth(), 800);
        EXPECT_EQ (geometry.getHeight(), 540);
        // Centred on the 1280 x 800 screen.
        EXPECT_EQ (geometry.getCentre(), juce::Point<int> (640, 400));

        const auto shot = x.capture (*window);
        ASSERT_EQ (shot.getWidth(), 800);
        WindowTestSupport::saveScreenshot (shot, "app-window");

        // The header and the tab area are drawn: background with text and icons on it.
        EXPECT_EQ (shot.getPixelAt (400, 2).getARGB(), windowBackground.getARGB());
        EXPECT_GT (WindowTestSupport::countPixelsNotOf (shot, windowBackground, { 0, 0, 800, 76 }), 200);
        EXPECT_GT (WindowTestSupport::countPixelsNotOf (shot, windowBackground, { 8, 84, 784, 30 }), 100);

        x.requestClose (*window);
        const auto status = app.waitForExit (20000);
        ASSERT_TRUE (status.has_value()) << "the app did not quit within 5 s of closing its window";
        EXPECT_EQ (*status, 0);
        EXPECT_EQ (app.readStandardError(), "") << "standard error must stay clean";

        // The window's place is kept for the next start, in the settings' own folder.
        const auto kept = juce::parseXML (settings);
        ASSERT_NE (kept, nullptr) << settings.getFullPathName();
        EXPECT_TRUE (kept->toString().contains ("windowBounds")) << kept->toString();
        config.deleteRecursively();
    }
}
