/*
 * Drives the JUCE message loop on the test thread, for a fixed time or in 5 ms slices until a
 * condition holds.
 */
#include "tests/support/MessagePump.h"

#include <juce_events/juce_events.h>

void MessagePump::runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool MessagePump::runUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! condition())
    {
        // After the deadline the condition is checked once more, so a state reached during the
        // last slice still counts.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}
