#include "tests/support/ReceivedRequests.h"

#include "emulator/VirtualController.h"
#include "protocol/ProtocolTable.h"

#include <gtest/gtest.h>

juce::StringArray ReceivedRequests::take (VirtualController& controller, bool withPayloadSize)
{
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
