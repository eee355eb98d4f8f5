/*
 * Checks on Linux that the ALSA sequencer decoder turns sequencer events back into raw MIDI
 * messages, one callback per message. Short events must each come out with their own status byte.
 * SysEx split into pieces must be joined into one message whatever its length.
 */
#ifdef __linux__

#include "device/AlsaSequencerDecoder.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
    snd_seq_event_t controller (int channel, int number, int value)
    {
        snd_seq_event_t event {};
        event.type = SND_SEQ_EVENT_CONTROLLER;
        event.data.control.channel = (unsigned char) channel;
        event.data.control.param = (unsigned int) number;
        event.data.control.value = value;
        return event;
    }

    // snd_seq_ev_set_sysex points the event at this slice of bytes without copying, so the vector
    // must outlive the push.
    snd_seq_event_t sysExPiece (std::vector<juce::uint8>& bytes, size_t from, size_t size)
    {
        snd_seq_event_t event {};
        snd_seq_ev_set_sysex (&event, (unsigned int) size, bytes.data() + from);
        return event;
    }

    std::vector<juce::uint8> sysEx (size_t size)
    {
        std::vector<juce::uint8> bytes (size);
        // i % 128 keeps every inner byte below 0x80, so only the two ends are status bytes: size
        // 200 gives f0 01 02 ... 7f 00 ... 46 f7.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) (i % 128);
        bytes.front() = 0xf0;
        bytes.back() = 0xf7;
        return bytes;
    }

    struct Received
    {
        std::vector<std::vector<juce::uint8>> messages;
        AlsaSequencerDecoder decoder { [this] (const juce::MidiMessage& m)
                                       {
                                           messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
                                       } };
    };

    TEST (AlsaSequencerDecoder, ShortMessagesComeOutWholeEachWithItsStatus)
    {
        Received r;
        ASSERT_TRUE (r.decoder.isReady());

        snd_seq_event_t clock {};
        clock.type = SND_SEQ_EVENT_CLOCK;
        snd_seq_event_t program {};
        program.type = SND_SEQ_EVENT_PGMCHANGE;
        program.data.control.channel = 2;
        program.data.control.value = 5;

        // Two equal controller events both come out, and channels 0 and 15 land in the status byte
        // as b0 and bf.
        for (const auto& event : { controller (0, 7, 100), controller (0, 7, 101), clock, program, controller (15, 1, 0) })
            r.decoder.push (event);

        const std::vector<std::vector<juce::uint8>> expected {
            { 0xb0, 7, 100 }, { 0xb0, 7, 101 }, { 0xf8 }, { 0xc2, 5 }, { 0xbf, 1, 0 }
        };
        EXPECT_EQ (r.messages, expected);
    }

    // The sequencer hands a long SysEx over in pieces, and a piece may be longer
    // than the decoder's own buffer.
    TEST (AlsaSequencerDecoder, SysExPiecesBecomeOneMessageOfAnyLength)
    {
        struct Case { const char* name; size_t size; size_t piece; };
        const Case cases[] = {
            { "one piece", 200, 200 },
            { "pieces of 256 bytes, as a sender splits it", 4891, 256 },
            { "a piece longer than the decoder's buffer", 40000, 20000 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            Received r;
            auto bytes = sysEx (c.size);

            // Controller events before and after the SysEx check that it comes out in order,
            // between them, and that nothing is held back after it.
            r.decoder.push (controller (0, 1, 1));
            // 4891 bytes in 256-byte pieces makes nineteen full pieces and a last one of 27.
            for (size_t from = 0; from < c.size; from += c.piece)
                r.decoder.push (sysExPiece (bytes, from, std::min (c.piece, c.size - from)));
            r.decoder.push (controller (0, 1, 2));

            ASSERT_EQ (r.messages.size(), 3u);
            EXPECT_EQ (r.messages[1], bytes);
            EXPECT_EQ (r.messages[2], (std::vector<juce::uint8> { 0xb0, 1, 2 }));
        }
    }
}

#endif
