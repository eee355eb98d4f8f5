/*
 * Waits for the virtual controller to go idle, then formats each frame it received on its control
 * port as the hex of the two bytes after the maker identifier. It then clears the controller's
 * record, so the next take starts from an empty list.
 */
#include "tests/support/ReceivedRequests.h"

#include "emulator/VirtualController.h"
#include "protocol/ProtocolTable.h"

#include <gtest/gtest.h>

juce::StringArray ReceivedRequests::take (VirtualController& controller, bool withPayloadSize)
{
    // EXPECT rather than ASSERT: the failure is recorded, but the frames received so far are still
    // read and returned.
    EXPECT_TRUE (controller.waitUntilIdle (5000)) << "the controller is still busy";

    juce::StringArray requests;
    for (const auto& message : controller.getReceivedControlMessages())
    {
        // The two bytes after the maker identifier.
        auto request = juce::String::toHexString (message.getSysExData() + makerIdentifier.size(), 2);
        if (withPayloadSize)
            request << " +" << (message.getSysExDataSize() - protocolHeaderBytes);
        requests.add (request);
    }

    controller.clearReceived();
    return requests;
}

juce::StringArray ReceivedRequests::takeSnapshotChanges (VirtualController& controller)
{
    EXPECT_TRUE (controller.waitUntilIdle (5000)) << "the controller is still busy";

    juce::StringArray requests;
    for (const auto& message : controller.getReceivedControlMessages())
    {
        const auto* body = message.getSysExData() + makerIdentifier.size();
        const auto bytes = juce::String::toHexString (body, 2);
        // A write or clear frame needs two more bytes after command and sub-command for bank and
        // slot; without them it is listed by its bytes.
        const auto hasPlace = message.getSysExDataSize() >= static_cast<int> (makerIdentifier.size()) + 4;
        if (bytes == "02 7f")
            continue;
        if (hasPlace && (bytes == "04 06" || bytes == "05 06"))
            requests.add ((bytes == "04 06" ? "write " : "clear ") + juce::String::formatted ("%d-%02d", body[2] + 1, body[3] + 1));
        else
            requests.add (bytes);
    }

    controller.clearReceived();
    return requests;
}
