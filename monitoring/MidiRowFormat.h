#pragma once

#include "monitoring/MidiMonitorRow.h"

// What the MIDI monitor's cells show of a row, made only when a cell is drawn:
// the arrival time "hh:mm:ss.mmm", the port "1" or "2", the message's MIDI 1.0
// name, its channel (1 to 16; empty for system messages and stray data bytes)
// and its data, with numbers in decimal or hexadecimal (two digits, lower case):
//
//     Note On/Off, Poly Aftertouch   "C3   100"           note name, velocity or pressure
//     Control Change                 "7 Volume   127"     controller, its name if MIDI 1.0 gives one, value
//     Program Change, Ch. Aftertouch "5"
//     Pitch Bend                     "-8192" to "8191"    hex: the 14 bits sent, "0000" to "3fff"
//     SysEx                          "ID 7d, 5 bytes: f0 7d 01 2a f7" (the maker's ID always in hex)
//     MTC Quarter Frame              "Seconds low 5"
//     Song Position, Song Select     "1040", "3"
//     Undefined, Data                every byte
//
// A Note On of velocity 0 is named Note Off, as MIDI 1.0 reads it, with
// "(sent as Note On)" after its data. Byte counts are always decimal; a SysEx
// kept only in part ends its data with " …". Pure; any thread.
class MidiRowFormat
{
public:
    // Also the table's column IDs.
    enum class Column { time = 1, port, message, channel, data };
    static constexpr int numColumns = 5;

    enum class Numbers { decimal, hexadecimal };

    static juce::String cellText (const MidiMonitorRow& row, Column column, Numbers numbers = Numbers::decimal);
};
