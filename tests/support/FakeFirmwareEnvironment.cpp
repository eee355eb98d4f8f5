/*
 * Records the delay and moves the fake clock forward, with no real wait.
 */
#include "tests/support/FakeFirmwareEnvironment.h"

void FakeFirmwareEnvironment::sleep (int milliseconds)
{
    sleeps.push_back (milliseconds);
    time += (juce::uint32) milliseconds;
}
