#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

#ifdef __linux__
struct pollfd;
typedef struct _snd_rawmidi snd_rawmidi_t;
#endif

// Linux only: the ALSA rawmidi device behind a sequencer port of a sound card.
// The card's sequencer client numbers its ports device * 32 + subdevice; the
// subdevice's own name must match the port's, otherwise the card's rawmidi
// devices are searched for a subdevice of that name.
class AlsaRawMidiDevice
{
public:
    struct Found
    {
        juce::String deviceName; // "hw:1,0,2"
        juce::String portName;   // "Quorvel Controller MIDI 3"
    };

    // Any thread. `identifier` is JUCE's "client-port"; nothing for a port
    // that belongs to no card (a program's port, Midi Through) or is not found.
    static std::optional<Found> forSequencerPort (const juce::String& identifier, bool isInput);

    // Any thread: whether the rawmidi device ("hw:1,0,2") refuses to open
    // because another program has it open (EBUSY); false elsewhere.
    static bool isHeldElsewhere (const juce::String& deviceName, bool isInput);

    // Any thread: names the USB device behind a sequencer client, differently
    // for each time it is plugged in; empty for anything else or a card that has gone.
    static juce::String plugIdentity (int client);

   #ifdef __linux__
    // Any thread: sets the driver's buffer of an opened rawmidi handle to
    // `bufferBytes`, polling to wake when `wakeBytes` can be read or written,
    // and returns its poll descriptors (none when it has none).
    static std::vector<pollfd> prepare (snd_rawmidi_t* handle, size_t bufferBytes, size_t wakeBytes);
   #endif
};
