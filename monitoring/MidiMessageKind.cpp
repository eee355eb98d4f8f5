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

MidiMessageKind midiMessageKindOfRow (const juce::String& row)
{
    juce::StringArray fields;
    fields.addTokens (row.fromFirstOccurrenceOf (" ", false, false), ",", {});
    const auto& kind = fields[1];

    if (kind == "Note On" || kind == "Note Off")  return MidiMessageKind::notes;
    if (kind == "Controller")                     return MidiMessageKind::controllers;
    if (kind == "Program Change")                 return MidiMessageKind::programChanges;
    if (kind == "SysEx")                          return MidiMessageKind::sysEx;
    if (kind == "Start" || kind == "Stop")        return MidiMessageKind::realTime;

    // Everything else the description calls unknown shows its bytes: the status decides.
    if (kind == "Unknown" && fields[3].length() >= 2)
        return midiMessageKindOfStatus ((juce::uint8) fields[3].substring (0, 2).getHexValue32());

    return MidiMessageKind::other;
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
