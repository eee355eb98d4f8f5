/*
 * Builds a preset text of about 420 KB, uploads it to a VirtualController and then asks for it
 * back, timing each step through the controller's output sink. The sink sorts control-port
 * system-exclusive messages into two counters, and timeUntilSent waits for one of them to move.
 */
#include "bench/BigPresetBench.h"
#include "emulator/VirtualController.h"
#include "protocol/ProtocolRequests.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
    juce::String bigPresetText()
    {
        juce::String controls;
        // The loop makes 432 controls, 36 to a page, so pageId runs from 1 (i = 0 to 35) to 12 (i
        // = 396 to 431).
        for (int i = 0; i < 432; ++i)
            controls << (i > 0 ? "," : "") << "{\"id\":" << (i + 1) << ",\"pageId\":" << (1 + i / 36)
                     << ",\"name\":\"Control " << (i + 1) << "\",\"type\":\"Knob\",\"color\":\"529DEC\"}";

        const juce::String head = "{\"name\":\"Four Twenty\",\"version\":3,\"controls\":[" + controls + "],\"notes\":\"";
        // Pads the notes so the whole text is exactly 420 * 1024 = 430080 characters. A
        // 50000-character head would get 430080 - 50000 - 2 = 380078 'n's, the 2 being the closing
        // quote and brace.
        return head + juce::String::repeatedString ("n", 420 * 1024 - head.length() - 2) + "\"}";
    }

    // Seconds from `act` until `seen` (counted by the controller's sink) has grown.
    double timeUntilSent (std::atomic<int>& seen, const std::function<void()>& act)
    {
        const auto before = seen.load();
        const auto start = std::chrono::steady_clock::now();
        act();
        while (seen.load() == before)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
}

void benchmarkBigPreset()
{
    VirtualController controller;
    std::atomic<int> acks { 0 }, documents { 0 };

    controller.setOutputSink ([&] (int port, const juce::MidiMessage& message)
    {
        if (port != VirtualController::controlPort || ! message.isSysEx() || message.getSysExDataSize() < 5)
            return;

        const auto* body = message.getSysExData();
        // Only the fourth and fifth bytes are compared, so any message with that pair counts,
        // whatever follows.
        if (body[3] == 0x7E && body[4] == 0x01)
            ++acks;
        else if (body[3] == 0x01 && body[4] == 0x01)
            ++documents;
    });

    const auto text = bigPresetText();
    const auto upload = ProtocolRequests::uploadPreset (text);
    const auto ack = timeUntilSent (acks, [&] { controller.receive (VirtualController::controlPort, upload); });
    const auto answer = timeUntilSent (documents,
                                       [&] { controller.receive (VirtualController::controlPort, ProtocolRequests::requestPreset()); });

    std::printf ("virtual controller, %d-byte preset: upload taken and acknowledged in %.3f s, "
                 "the document sent back %.3f s after the request\n",
                 (int) text.getNumBytesAsUTF8(), ack, answer);
    // The sink is cleared before returning because it refers to the local counters, which are
    // destroyed before the controller.
    controller.setOutputSink (nullptr);
}
