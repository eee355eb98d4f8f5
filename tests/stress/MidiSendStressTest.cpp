#include "device/Midi.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/RecordingHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // A worker sends requests, as the preset upload does, while the message thread
    // keeps opening and closing the ports, as the poll does when devices come and go.
    TEST (MidiSendStress, SendsNeverTouchAPortBeingClosed)
    {
        juce::Component owner;
        RecordingHandler handler;
        FakeMidiPortSystem ports;
        ports.addController();
        Midi midi (owner, handler, ports);

        std::atomic<bool> running { true };
        std::atomic<int> requests { 0 };

        std::thread worker ([&]
        {
            const auto text = juce::String::repeatedString ("{\"k\":1}", 50);
            while (running.load())
            {
                midi.requestPreset();
                midi.updateSnapshot (1, 2, text);
                juce::Array<juce::uint8> body { 0x00, 0x22, 0x51, 0x02, 0x7E };
                midi.sendSysEx (body);
                requests += 3;
            }
        });

        int cycles = 0;
        for (; cycles < 3000; ++cycles)
        {
            EXPECT_TRUE (midi.openInputs());
            EXPECT_TRUE (midi.openOutputs());
            if (cycles % 3 == 0)
                std::this_thread::yield();
            midi.closePorts();
        }

        running = false;
        worker.join();

        const auto sent = ports.takeSent();
        EXPECT_GT (requests.load(), 0);
        EXPECT_LE (sent.size(), static_cast<size_t> (requests.load()));
        for (const auto& message : sent)
        {
            ASSERT_EQ (message.identifier, "out3");
            ASSERT_TRUE (message.message.isSysEx());
            ASSERT_EQ (message.message.getRawData()[message.message.getRawDataSize() - 1], 0xF7);
        }
        EXPECT_EQ (ports.countOpenOutputs(), 0);
    }
}
