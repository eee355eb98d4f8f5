#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Every test binary runs with JUCE's message manager set up on the main thread,
// so components, timers and posted messages work without a window.
int main (int argc, char** argv)
{
    // Without DISPLAY, JUCE falls back to ":0", which on a shared machine may be
    // somebody else's X server. The tests run without one, always; programs the
    // window tests start get their own DISPLAY.
    setenv ("DISPLAY", "no-display-for-tests:0", 1);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
