/*
 * Maps a status byte to one of the monitor's filter groups and gives each group's label and
 * tooltip. The byte is matched first against exact system values, then against the real-time
 * range, then by the high nibble of channel messages; anything left falls to other.
 */
#include "monitoring/MidiMessageKind.h"

MidiMessageKind midiMessageKindOfStatus (juce::uint8 status) noexcept
{
    switch (status)
    {
        case 0xF0:
        case 0xF7: return MidiMessageKind::sysEx;
        // Undefined, though in the real-time range: with the other undefined ones.
        case 0xF9:
        case 0xFD: return MidiMessageKind::other;
        default:   break;
    }

    // This test comes after the switch, so F9 and FD have already gone to other. Only F8, FA to
    // FC, FE and FF reach realTime.
    if (status >= 0xF8)
        return MidiMessageKind::realTime;

    // For example, 0x93 masks to 0x90 and counts as notes. System common bytes F1 to F6 and data
    // bytes below 0x80 mask to 0xF0 or to 0x00 to 0x70, and land in the default case.
    switch (status & 0xF0)
    {
        case 0x80:
        case 0x90: return MidiMessageKind::notes;
        // The continuous controls a player's hands make go with the controllers.
        case 0xA0:
        case 0xB0:
        case 0xD0:
        case 0xE0: return MidiMessageKind::controllers;
        case 0xC0: return MidiMessageKind::programChanges;
        default:   return MidiMessageKind::other;
    }
}

juce::String midiMessageKindName (MidiMessageKind kind)
{
    switch (kind)
    {
        case MidiMessageKind::notes:          return "Notes";
        case MidiMessageKind::controllers:    return "Controllers";
        case MidiMessageKind::programChanges: return "Program changes";
        case MidiMessageKind::realTime:       return "Clock and other real-time";
        case MidiMessageKind::sysEx:          return "SysEx";
        case MidiMessageKind::other:          return "Other";
    }

    // Reached only for a value outside the enumerators, since the switch returns for each of them.
    return {};
}

juce::String midiMessageKindDescription (MidiMessageKind kind)
{
    switch (kind)
    {
        case MidiMessageKind::notes:          return "Note On and Note Off";
        case MidiMessageKind::controllers:    return "Control Change (channel mode messages too), Pitch Bend, Channel and Poly Aftertouch";
        case MidiMessageKind::programChanges: return "Program Change";
        case MidiMessageKind::realTime:       return "Clock, Start, Continue, Stop, Active Sensing and Reset";
        case MidiMessageKind::sysEx:          return "System exclusive messages";
        case MidiMessageKind::other:          return "MTC Quarter Frame, Song Position, Song Select, Tune Request, undefined status bytes and stray data bytes";
    }

    return {};
}
