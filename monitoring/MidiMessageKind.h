#pragma once

#include <juce_core/juce_core.h>

// The groups the monitor's filters show or hide. The functions below are pure
// and may be called on any thread.
enum class MidiMessageKind
{
    notes,          // note on and off
    controllers,    // control changes (channel mode messages too), pitch bend, both aftertouch kinds
    programChanges,
    realTime,       // clock, start, continue, stop, active sensing, reset
    sysEx,          // system exclusive, and an end of exclusive on its own
    other           // system common messages, undefined status bytes, stray data bytes
};

inline constexpr int numMidiMessageKinds = 6;

// The kind of a message by its first (status) byte.
MidiMessageKind midiMessageKindOfStatus (juce::uint8 status) noexcept;

// The text of the filter that shows or hides the kind.
juce::String midiMessageKindName (MidiMessageKind kind);

// What the filter covers, for its tooltip.
juce::String midiMessageKindDescription (MidiMessageKind kind);
