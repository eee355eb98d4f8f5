#pragma once

#include "device/AlsaSequencerDecoder.h"
#include "device/MidiInputPort.h"

#include <atomic>
#include <memory>
#include <thread>

// Linux only: reads one ALSA sequencer port, between start() and stop(), from a
// sequencer client of its own on a thread of its own. The kernel keeps what a
// client has not read yet in the client's input pool and drops what comes
// once it is full. JUCE's one client for all inputs keeps the kernel's default
// of 200 events: a controller sending 5,000 messages a second on a port fills
// that in 40 ms whenever the reading thread is held up, and messages are lost.
// This client asks for inputPoolEvents, the most the kernel gives one client,
// and the port shares it with no other.
class AlsaSequencerInput : public MidiInputPort
{
public:
    static constexpr int inputPoolEvents = 2000;

    // Message thread: null when the sequencer cannot be opened or the port
    // (JUCE's "client-port" identifier) cannot be connected.
    static std::unique_ptr<AlsaSequencerInput> open (const juce::String& identifier, MidiInputPortCallback& callback);
    ~AlsaSequencerInput() override;

    // The thread that opened the port.
    void start() override;
    void stop() override;

    // Any thread: the input pool the kernel gave the client, and how often it
    // reported that events were dropped because the pool was full.
    int getInputPoolEvents() const noexcept { return poolEvents; }
    int getOverruns() const noexcept        { return overruns; }

private:
    struct Handles;
    AlsaSequencerInput (std::unique_ptr<Handles>, MidiInputPortCallback&);
    void read();

    std::unique_ptr<Handles> handles;
    MidiInputPortCallback& callback;
    AlsaSequencerDecoder decoder;
    int poolEvents = 0;
    std::atomic<int> overruns { 0 };
    std::atomic<bool> stopping { false };
    std::thread reader;

    JUCE_DECLARE_NON_COPYABLE (AlsaSequencerInput)
};
