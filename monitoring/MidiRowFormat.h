#pragma once

#include "monitoring/MidiMonitorRow.h"

// What the MIDI monitor's cells show of a row, made only when a cell is drawn:
// the arrival time "hh:mm:ss.mmm", the port "1" or "2", the message's name, its
// channel (1 to 16; empty for SysEx, Start, Stop and Tune Request; 0 for the
// other system messages) and its data ("C3   100" for a note, "7    127" for a
// controller, the bytes in hex for SysEx and unnamed messages). A SysEx kept
// only in part ends its data with " … (<size> bytes)". Pure; any thread.
class MidiRowFormat
{
public:
    // Also the table's column IDs.
    enum class Column { time = 1, port, message, channel, data };
    static constexpr int numColumns = 5;

    static juce::String cellText (const MidiMonitorRow& row, Column column);
};
