/*
 * Lets a fixture play the controller: it reads back the command of each request the app sent,
 * injects replies on the control input and pumps messages after each one, and runs the connect
 * handshake by answering three requests in turn.
 */
#include "tests/support/FakeControllerFixture.h"

const juce::String FakeControllerFixture::deviceInfo { R"({"serial":"QV1-0042","versionText":"1.4.2","hwRevision":"HW version 2.4"})" };

juce::StringArray FakeControllerFixture::sentRequests()
{
    juce::StringArray requests;
    for (auto& sent : ports.takeSent())
    {
        const auto bytes = SysExBytes::of (sent.message);
        // Skips the first four bytes and hex-encodes the next two as the command.
        requests.add (juce::String::toHexString (bytes.data() + 4, 2));
    }
    return requests;
}

void FakeControllerFixture::deviceSends (std::initializer_list<juce::uint8> command, const juce::String& payload)
{
    auto* control = ports.findOpenInput ("in3");
    ASSERT_NE (control, nullptr);
    control->deliver (SysExBytes::message (command, payload));
    MessagePump::runFor (20);
}

void FakeControllerFixture::connectAndAnswerEverything()
{
    ports.addController();
    poll();
    deviceSends ({ 0x01, 0x7F }, deviceInfo);
    deviceSends ({ 0x01, 0x01 }, R"({"name":"P"})");
    deviceSends ({ 0x01, 0x7E }, R"({"freePercentage":40})");
    // The result is discarded; the call only empties the sent log so later calls see new traffic
    // alone.
    sentRequests();
}
