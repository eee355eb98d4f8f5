/*
 * Turns ALSA sequencer events back into raw MIDI bytes with a snd_midi_event decoder and feeds
 * them to a MidiStreamParser, which assembles complete messages for the handler. SysEx pieces
 * bypass the decoder and go to the parser from the event's own data.
 */
#include "device/AlsaSequencerDecoder.h"

#ifdef __linux__

#include <alsa/asoundlib.h>

AlsaSequencerDecoder::AlsaSequencerDecoder (MidiStreamParser::Handler handler)
    : parser (std::move (handler)), bytes (16 * 1024)
{
    // The decoder's buffer matches the 16 KiB byte buffer; on failure it stays null and push does
    // nothing.
    if (snd_midi_event_new (bytes.size(), &decoder) < 0)
        decoder = nullptr;
    else
        snd_midi_event_no_status (decoder, 1); // each message with its status byte, never running status
}

AlsaSequencerDecoder::~AlsaSequencerDecoder()
{
    if (decoder != nullptr)
        snd_midi_event_free (decoder);
}

void AlsaSequencerDecoder::push (const snd_seq_event& event)
{
    if (decoder == nullptr)
        return;

    // A SysEx piece longer than the buffer is decoded from its own bytes.
    if (event.type == SND_SEQ_EVENT_SYSEX)
    {
        // Only variable-length events carry their bytes outside the event; any other SysEx event
        // is ignored.
        if ((event.flags & SND_SEQ_EVENT_LENGTH_MASK) == SND_SEQ_EVENT_LENGTH_VARIABLE && event.data.ext.ptr != nullptr)
            parser.push (static_cast<const juce::uint8*> (event.data.ext.ptr), event.data.ext.len);
        return;
    }

    // A size of 0 or less, an event with no MIDI bytes or an error, is dropped.
    const auto size = snd_midi_event_decode (decoder, bytes.data(), (long) bytes.size(), &event);
    if (size > 0)
        parser.push (bytes.data(), (size_t) size);
}

void AlsaSequencerDecoder::reset()
{
    if (decoder != nullptr)
        snd_midi_event_reset_decode (decoder);
    parser.reset();
}

#else

AlsaSequencerDecoder::AlsaSequencerDecoder (MidiStreamParser::Handler handler) : parser (std::move (handler)) {}
AlsaSequencerDecoder::~AlsaSequencerDecoder() = default;
void AlsaSequencerDecoder::push (const snd_seq_event&) {}
void AlsaSequencerDecoder::reset() { parser.reset(); }

#endif
