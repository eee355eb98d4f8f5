// Monitor descriptions of whatever MIDI the input machinery can make of a byte
// stream: always "kind,channel,data", SysEx shown byte for byte.
#include "device/MidiMessageDescription.h"
#include "tests/fuzz/FuzzCheck.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

namespace
{
    struct Describer
    {
        void handleIncomingMidiMessage (void*, const juce::MidiMessage& message)
        {
            const auto description = describeMidiMessage (message);
            FUZZ_CHECK (description.containsChar (','), description);
            FUZZ_CHECK (description.upToFirstOccurrenceOf (",", false, false).isNotEmpty(), description);
            FUZZ_CHECK (description.fromFirstOccurrenceOf (",", false, false).containsChar (','), description);

            if (message.isSysEx())
                FUZZ_CHECK (description == "SysEx,," + juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1));
        }

        void handlePartialSysexMessage (void*, const juce::uint8*, int, double) {}
    };
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size < 1)
        return 0;

    // The first byte sets how the stream is cut into the chunks a driver delivers.
    const int chunk = 1 + data[0] % 16;
    juce::MidiDataConcatenator concatenator (64);
    Describer describer;

    for (size_t offset = 1; offset < size; offset += static_cast<size_t> (chunk))
    {
        const auto length = juce::jmin (static_cast<size_t> (chunk), size - offset);
        concatenator.pushMidiData (data + offset, static_cast<int> (length), 0.0, static_cast<void*> (nullptr), describer);
    }

    return 0;
}
