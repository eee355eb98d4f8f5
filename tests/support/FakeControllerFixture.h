#pragma once

#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SysExBytes.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

// A controller on fake ports, played by the test: what the app sent, and the
// device's answers on the control input. The fixture above it owns what polls
// (a session or a whole main component) and says how one poll is made.
// Message thread.
class FakeControllerFixture : public ::testing::Test
{
public:
    static const juce::String deviceInfo;

protected:
    FakeMidiPortSystem ports;
    TestPlatform platform { ports };

    // One round of the connection poll of whatever the test drives.
    virtual void poll() = 0;

    // The command bytes of every request sent since the last call, e.g. "02 7f".
    juce::StringArray sentRequests();

    // A message from the controller on its control input, then time to handle it.
    void deviceSends (std::initializer_list<juce::uint8> command, const juce::String& payload = {});

    // Plug the controller in, poll once, and answer the three requests; forgets what was sent.
    void connectAndAnswerEverything();
};
