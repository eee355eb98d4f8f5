#pragma once

#include "device/MidiStreamParser.h"

struct snd_seq_event;
struct snd_midi_event;

// Linux only: turns the events an ALSA sequencer input reads back into MIDI
// bytes and complete messages (MidiStreamParser): every message with its own
// status byte, a SysEx that the sequencer delivers in pieces as one message.
// One thread at a time.
class AlsaSequencerDecoder
{
public:
    explicit AlsaSequencerDecoder (MidiStreamParser::Handler handler);
    ~AlsaSequencerDecoder();

    // False when the decoder could not be made (then push does nothing).
    bool isReady() const noexcept { return decoder != nullptr; }

    void push (const snd_seq_event& event);

    // Forgets a message under way.
    void reset();

    // Called when a SysEx over the parser's limit was dropped (see MidiStreamParser).
    void setOversizedHandler (std::function<void (size_t bytes)> handler) { parser.onOversizedSysEx = std::move (handler); }

private:
    snd_midi_event* decoder = nullptr;
    MidiStreamParser parser;
    std::vector<juce::uint8> bytes;

    JUCE_DECLARE_NON_COPYABLE (AlsaSequencerDecoder)
};
