// Monitor cells of whatever MIDI the input machinery can make of a byte
// stream: every row named, its filter group the one its name says, SysEx shown
// with its full size and byte for byte, a SysEx kept in part ending with "…".
#include "device/MusicalMessageBatch.h"
#include "monitoring/MidiRowFormat.h"
#include "tests/fuzz/FuzzCheck.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

namespace
{
    // The filter group a row's name stands for, where the name says it.
    bool groupAgreesWithName (MidiMessageKind kind, const juce::String& name)
    {
        const juce::StringArray controllers { "Control Change", "Pitch Bend", "Channel Aftertouch", "Poly Aftertouch" };
        const juce::StringArray realTime { "Clock", "Start", "Continue", "Stop", "Active Sensing", "Reset" };
        const juce::StringArray other { "MTC Quarter Frame", "Song Position", "Song Select", "Tune Request", "Undefined", "Data" };

        if (name == "Note On" || name == "Note Off") return kind == MidiMessageKind::notes;
        if (controllers.contains (name))             return kind == MidiMessageKind::controllers;
        if (name == "Program Change")                return kind == MidiMessageKind::programChanges;
        if (name == "SysEx" || name == "End of SysEx") return kind == MidiMessageKind::sysEx;
        if (realTime.contains (name))                return kind == MidiMessageKind::realTime;
        if (other.contains (name))                   return kind == MidiMessageKind::other;
        return false;
    }

    struct Describer
    {
        void handleIncomingMidiMessage (void*, const juce::MidiMessage& message)
        {
            using Column = MidiRowFormat::Column;
            const auto size = message.getRawDataSize();
            const auto stored = juce::jmin (size, MusicalMessageBatch::maxStoredBytes);
            const MidiMonitorRow row (0, 0, message.getRawData(), stored, size);

            const auto name = MidiRowFormat::cellText (row, Column::message);
            const auto data = MidiRowFormat::cellText (row, Column::data, MidiRowFormat::Numbers::hexadecimal);
            FUZZ_CHECK (name.isNotEmpty());
            FUZZ_CHECK (groupAgreesWithName (row.getKind(), name), name);

            const auto hex = juce::String::toHexString (message.getRawData(), stored, 1);
            const auto suffix = juce::String::fromUTF8 (" \xe2\x80\xa6");

            if (message.isSysEx())
            {
                FUZZ_CHECK (MidiRowFormat::cellText (row, Column::channel).isEmpty());
                FUZZ_CHECK (data.endsWith (stored < size ? ": " + hex + suffix : ": " + hex), data);
                FUZZ_CHECK (data.contains (juce::String (size) + (size == 1 ? " byte: " : " bytes: ")), data);
            }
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
