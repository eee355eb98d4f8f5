#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Every test binary runs with JUCE's message manager set up on the main thread,
// so components, timers and posted messages work without a window.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Without DISPLAY, JUCE would try ":0", which on a shared machine may be some
    // other test's X server that goes away mid-test. Tests that want a display set one.
    if (std::getenv ("DISPLAY") == nullptr)
        ::setenv ("DISPLAY", ":no-display", 1);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
