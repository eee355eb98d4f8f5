#pragma once

#include "emulator/RawMidiGadgetPort.h"
#include "emulator/VirtualController.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

// Linux only: the virtual controller behind a USB MIDI gadget. Its three ports
// are the gadget card's rawmidi ports 0 to 2; when the gadget is unbound they
// go, and they are opened again, within 100 ms, once it is bound again.
// What the controller sends leaves at a full-speed device's pace: 16 USB MIDI
// events of 3 bytes in each 1 ms frame.
class GadgetBridge
{
public:
    static constexpr int fullSpeedBytesPerSecond = 48000;

    // `card` is the gadget card's ALSA id (as "hw:<card>,0,n"). Every control
    // frame of at least `keepFrameBytes` that arrives is written to the folder,
    // numbered in order of arrival, when the folder is given.
    GadgetBridge (VirtualController& controller, const juce::String& card, const juce::File& keptFrames, int keepFrameBytes);
    ~GadgetBridge();

    // Any thread: true while all three ports are open.
    bool isConnected() const;

    // Any thread: the bytes of the complete messages each port has received.
    std::array<juce::int64, VirtualController::numPorts> getReceivedBytes() const;

private:
    void supervise();
    void received (int port, const juce::MidiMessage& message);

    VirtualController& controller;
    const juce::String card;
    const juce::File keptFrames;
    const int keepFrameBytes;
    std::atomic<int> keptCount { 0 };
    std::array<std::atomic<juce::int64>, VirtualController::numPorts> receivedBytes {};

    mutable std::mutex portsLock;
    std::array<std::unique_ptr<RawMidiGadgetPort>, VirtualController::numPorts> ports;
    std::atomic<bool> connected { false };
    std::atomic<bool> stopping { false };
    std::thread supervisor;

    JUCE_DECLARE_NON_COPYABLE (GadgetBridge)
};
