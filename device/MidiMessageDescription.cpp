/*
 * Turns raw MIDI bytes into the text of monitor rows: describeMidiMessage picks the kind from the
 * status byte and formats note, controller or program data, or hex bytes for SysEx and
 * unrecognised messages, and describeMonitorRow puts the arrival time and port label in front and
 * marks a SysEx kept only in part.
 */
#include "device/MidiMessageDescription.h"

namespace
{
    juce::String hexBytes (const juce::MidiMessage& message)
    {
        return juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1);
    }

    juce::String noteName (int noteNumber)
    {
        // Middle C (note 60) is C3.
        return juce::MidiMessage::getMidiNoteName (noteNumber, true, true, 3);
    }
}

juce::String describeMidiMessage (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const auto size = message.getRawDataSize();

    // Bytes past the message's end read as 0, so a one-byte message still gives a status and a
    // two-byte one a zero second data byte.
    const int status = size > 0 ? raw[0] : 0;
    const int byte1 = size > 1 ? raw[1] : 0;
    const int byte2 = size > 2 ? raw[2] : 0;
    const int type = status & 0xF0;
    // The channel is shown from 1: status 0x93 gives type 0x90 and channel 4.
    const int channel = (status & 0x0F) + 1;

    const auto withChannel = [channel] (const char* kind, const juce::String& data)
    {
        return juce::String (kind) + juce::String (channel) + "," + data;
    };

    // A Note On with velocity 0 falls through to the next test and is shown as Note Off.
    if (type == 0x90 && byte2 != 0)
        return withChannel ("Note On,", noteName (byte1) + "   " + juce::String (byte2));

    if (type == 0x80 || type == 0x90)
        return withChannel ("Note Off,", noteName (byte1) + "   " + juce::String (byte2));

    if (type == 0xC0)
        return withChannel ("Program Change,", juce::String (byte1));

    if (status == 0xF0)
        return "SysEx,," + hexBytes (message);

    if (status == 0xFA)
        return "Start,,";

    if (status == 0xFC)
        return "Stop,,";

    if (status == 0xF6)
        return "Tune Request,,";

    if (type == 0xB0)
        return withChannel ("Controller,", juce::String (byte1) + "    " + juce::String (byte2));

    // System messages carry no channel.
    return "Unknown," + juce::String (status >= 0xF0 ? 0 : channel) + "," + hexBytes (message);
}

juce::String describeMonitorRow (juce::uint32 elapsedMs, int port, const juce::uint8* data, int storedSize, int size)
{
    juce::String row;
    row.preallocateBytes (64);
    row << juce::String (elapsedMs) << (port == 0 ? " 1," : " 2,")
        << describeMidiMessage (juce::MidiMessage (data, storedSize));

    // Only the first storedSize bytes were buffered, so the row also names the full length.
    if (storedSize < size)
        row << juce::String::fromUTF8 (" \xe2\x80\xa6 (") << size << " bytes)";

    return row;
}
