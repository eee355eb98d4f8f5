#pragma once

#include "device/PacedOutputPort.h"

#include <atomic>
#include <memory>

struct snd_seq_event;

// Linux only: writes to one ALSA sequencer port from a sequencer client of its
// own, a SysEx message as the pieces it is given (one variable-length event
// each), delivered at once rather than buffered. The client does not block:
// when the receiver stops reading and the client's pool is full, a write waits
// for room in steps of 100 ms until abort() ends it.
class AlsaSequencerOutput : public PacedOutputPort::Link
{
public:
    // What the output asks of the sequencer; tests put a stand-in in its place.
    class Sequencer
    {
    public:
        virtual ~Sequencer() = default;
        // Hands the event to its subscribers now, without waiting: 0 or more when
        // it went, -EAGAIN when the pool is full, another negative errno on failure.
        virtual int outputDirect (snd_seq_event& event) = 0;
        // Returns when there may be room again, after at most `milliseconds`.
        virtual void waitForRoom (int milliseconds) = 0;
    };

    // Message thread: null when the sequencer cannot be opened or the port
    // (JUCE's "client-port" identifier) cannot be connected.
    static std::unique_ptr<AlsaSequencerOutput> open (const juce::String& identifier);

    // An output over the given sequencer; null where there is no ALSA.
    static std::unique_ptr<AlsaSequencerOutput> withSequencer (std::unique_ptr<Sequencer> sequencer);

    ~AlsaSequencerOutput() override;

    // The paced port's thread. False when the sequencer refused the event or
    // the wait for room was aborted.
    bool writeMessage (const juce::MidiMessage& message) override;
    bool writeSysExPiece (const juce::uint8* data, int size) override;

    // Any thread: a write waiting for room gives up (the paced port is closing).
    void abort() override;

    // Any thread: true for the sequencer client of an open AlsaSequencerOutput
    // or AlsaSequencerInput. Its port can be read from or written to, so the
    // system lists it as an input or output; it is none, and a list that
    // counts it changes whenever one of ours opens.
    static bool isOwnClient (int client);

    // Any thread: our other sequencer clients (AlsaSequencerInput's) count as own too.
    static void ownClientOpened (int client);
    static void ownClientClosed (int client);

    // "12-0" as JUCE lists the port; false for anything else.
    static bool parseIdentifier (const juce::String& identifier, int& client, int& port);

private:
    struct Handles;
    explicit AlsaSequencerOutput (std::unique_ptr<Handles> handles);
    bool output (snd_seq_event& event);

    std::unique_ptr<Handles> handles;
    std::atomic<bool> aborted { false };

    JUCE_DECLARE_NON_COPYABLE (AlsaSequencerOutput)
};
