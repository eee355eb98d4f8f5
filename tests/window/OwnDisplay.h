#pragma once

#include <juce_core/juce_core.h>

// For window tests that open windows in the test process itself: JUCE takes
// the display when it starts, before any test runs, so such a test starts a
// private X server and runs itself again in a child process that has that
// display from the beginning.
namespace OwnDisplay
{
    // The private display this process was started on; empty in the parent.
    juce::String given();

    // In the parent: runs the current test in a child on a display of its own,
    // checks that it passed there and returns true. In the child: false.
    bool runCurrentTestInChild();
}
