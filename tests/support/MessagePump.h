#pragma once

#include <functional>

// Runs the JUCE message loop on the test's thread.
namespace MessagePump
{
    // Delivers what is already posted, and whatever that posts in turn, for a short while.
    void runFor (int milliseconds);

    // Runs the loop until the condition holds; false when it did not within the time-out.
    bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);
}
