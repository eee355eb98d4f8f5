#include "monitoring/MidiMessageKind.h"

MidiMessageKind midiMessageKindOfStatus (juce::uint8 status) noexcept
{
    if (status >= 0xF8)
        return MidiMessageKind::realTime;

    if (status == 0xF0)
        return MidiMessageKind::sysEx;

    switch (status & 0xF0)
    {
        case 0x80:
        case 0x90: return MidiMessageKind::notes;
        case 0xB0: return MidiMessageKind::controllers;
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

    return {};
}
