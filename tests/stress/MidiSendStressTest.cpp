#include "device/Midi.h"
#include "tests/support/FakeMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingHandler.h"
#include "tests/support/SysExBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
    // A worker sends requests, as the preset upload does, while the message thread
    // keeps opening and closing the ports, as the poll does when devices come and go.
    TEST (MidiSendStress, SendsNeverTouchAPortBeingClosed)
    {
        RecordingHandler handler;
        FakeMidiPortSystem ports;
        ports.addController();
        Midi midi (handler, ports);

        std::atomic<bool> running { true };
        std::atomic<int> requests { 0 };

        std::thread worker ([&]
        {
            const auto text = juce::String::repeatedString ("{\"k\":1}", 50);
            while (running.load())
            {
                // What may be sent off the message thread: the upload and framed messages.
                midi.uploadPresetText (text);
                juce::Array<juce::uint8> body { 0x00, 0x22, 0x51, 0x02, 0x7E };
                midi.sendSysEx (body);
                requests += 2;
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

    // An input thread delivers on all three inputs while the message thread keeps
    // opening and closing the ports and handling what arrives, and a worker sends.
    // A port that is being replaced may still deliver, and the link may ignore
    // what comes from a port no longer in its slots. Every control-port message
    // that reached the newest port comes out, in order; musical ones come out or
    // are counted as dropped.
    TEST (MidiInputStress, DeliveriesWhilePortsOpenAndClose)
    {
        using Delivery = FakeMidiPortSystem::Delivery;
        RecordingHandler handler;
        FakeMidiPortSystem ports;
        ports.addController();
        Midi midi (handler, ports);

        std::atomic<bool> running { true };
        std::atomic<juce::uint64> musicalDelivered { 0 };
        std::vector<int> toNewest, toReplaced;   // control lines, written by the device thread only

        std::thread device ([&]
        {
            // Bounded, so that the message thread can keep up under the sanitizer.
            for (int i = 0; running.load() && i < 40000; ++i)
            {
                musicalDelivered += ports.deliverTo ("in1", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)) != Delivery::none ? 1 : 0;
                musicalDelivered += ports.deliverTo ("in2", juce::MidiMessage::midiClock()) != Delivery::none ? 1 : 0;
                if (i % 20 == 0)
                {
                    const auto delivery = ports.deliverTo ("in3", SysExBytes::message ({ 0x7F, 0x00 }, "line " + juce::String (i)));
                    if (delivery == Delivery::toNewest)
                        toNewest.push_back (i);
                    else if (delivery == Delivery::toReplaced)
                        toReplaced.push_back (i);
                }
            }
        });

        std::thread worker ([&]
        {
            while (running.load())
            {
                juce::Array<juce::uint8> body { 0x00, 0x22, 0x51, 0x02, 0x7E };
                midi.sendSysEx (body);
                std::this_thread::yield();
            }
        });

        for (int cycle = 0; cycle < 400; ++cycle)
        {
            midi.openInputs();
            midi.openOutputs();
            MessagePump::runFor (1);
            if (cycle % 2 == 0)
                midi.closePorts();
        }

        running = false;
        device.join();
        worker.join();
        midi.closePorts();

        const auto logCount = [&]
        {
            return std::count_if (handler.calls.begin(), handler.calls.end(), [] (const juce::String& call) { return call.startsWith ("log:"); });
        };
        ASSERT_FALSE (toNewest.empty());
        MessagePump::runUntil ([&] { return logCount() >= (long) toNewest.size(); }, 60000);
        MessagePump::runFor (100);
        midi.deliverMusicalMessages();

        std::vector<int> logged;
        juce::uint64 rows = 0;
        for (const auto& call : handler.calls)
        {
            if (call.startsWith ("log:"))
            {
                const auto line = call.fromLastOccurrenceOf (" ", false, false).getIntValue();
                ASSERT_TRUE (logged.empty() || line > logged.back()) << call;
                logged.push_back (line);
            }
            else if (call.startsWith ("midi:"))
            {
                ++rows;
            }
        }

        // Every line that reached the newest port is there; any other came from a
        // port that was being replaced.
        std::vector<int> missing, unexpected;
        std::set_difference (toNewest.begin(), toNewest.end(), logged.begin(), logged.end(), std::back_inserter (missing));
        auto delivered = toNewest;
        delivered.insert (delivered.end(), toReplaced.begin(), toReplaced.end());
        std::sort (delivered.begin(), delivered.end());
        std::set_difference (logged.begin(), logged.end(), delivered.begin(), delivered.end(), std::back_inserter (unexpected));
        EXPECT_TRUE (missing.empty()) << missing.size() << " of " << toNewest.size() << " lines lost, the first " << missing.front();
        EXPECT_TRUE (unexpected.empty()) << unexpected.size() << " lines never delivered";

        const auto counts = midi.getMusicalCounts();
        EXPECT_GT (counts.arrived[0] + counts.arrived[1], 0u);
        EXPECT_LE (counts.arrived[0] + counts.arrived[1], musicalDelivered.load());
        EXPECT_EQ (rows + counts.dropped, counts.arrived[0] + counts.arrived[1]);
    }
}
