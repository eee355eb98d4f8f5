#pragma once

#include "device/PacedOutputPort.h"

#include <memory>

// Linux only: writes to one ALSA sequencer port from a sequencer client of its
// own, a SysEx message as the pieces it is given (one variable-length event
// each), delivered at once rather than buffered.
class AlsaSequencerOutput : public PacedOutputPort::Link
{
public:
    // Message thread: null when the sequencer cannot be opened or the port
    // (JUCE's "client-port" identifier) cannot be connected.
    static std::unique_ptr<AlsaSequencerOutput> open (const juce::String& identifier);
    ~AlsaSequencerOutput() override;

    // The paced port's thread.
    bool writeMessage (const juce::MidiMessage& message) override;
    bool writeSysExPiece (const juce::uint8* data, int size) override;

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
    std::unique_ptr<Handles> handles;

    JUCE_DECLARE_NON_COPYABLE (AlsaSequencerOutput)
};
