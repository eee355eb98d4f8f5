#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The "kind,channel,data" part of a MIDI monitor row, e.g. "Note On,1,C3   100",
// "SysEx,,f0 7d 01 f7" or "Unknown,0,f8". Depends on nothing but JUCE, so the
// sanitizer build can compile it on its own.
juce::String describeMidiMessage (const juce::MidiMessage& message);

// The monitor row of a buffered musical message: its arrival time in
// milliseconds, a space, the port label "1" or "2", a comma and the
// description. A SysEx kept only in part ends its data with " … (<size> bytes)".
juce::String describeMonitorRow (juce::uint32 elapsedMs, int port, const juce::uint8* data, int storedSize, int size);
