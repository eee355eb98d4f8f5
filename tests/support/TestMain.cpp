#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Every test binary runs with JUCE's message manager set up on the main thread,
// so components, timers and posted messages work without a window.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // No test talks to an X server itself: without a display JUCE falls back to
    // ":0", which on a shared machine may be anybody's Xvfb. Window tests give
    // the programs they start a display of their own.
    setenv ("DISPLAY", "unix:99999", 1);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
