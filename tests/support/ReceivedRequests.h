#pragma once

#include <juce_core/juce_core.h>

class VirtualController;

// What the app sent the virtual controller on its control port, as the tests
// compare it: each frame's command and sub-command in hex ("02 7f"), with
// `withPayloadSize` followed by " +" and its payload's size ("01 01 +27").
// Test thread only.
namespace ReceivedRequests
{
    // Waits until the controller has handled everything it received (a test
    // failure after 5 s), then returns the frames since the last take and
    // forgets them.
    juce::StringArray take (VirtualController& controller, bool withPayloadSize = false);
}
