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

    // As take, with each snapshot write and clear by its place ("write 1-10",
    // "clear 2-01", bank and slot 1-based) and other frames by their bytes,
    // leaving out the device-information requests ("02 7f") the app makes
    // after each stored snapshot to follow the memory in use.
    juce::StringArray takeSnapshotChanges (VirtualController& controller);
}
