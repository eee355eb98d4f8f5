#pragma once

#include "monitoring/MidiMonitorRow.h"
#include "monitoring/MidiRowFormat.h"

#include <optional>
#include <vector>

// The MIDI tab's file command: the monitor's rows written as a Standard MIDI
// File, as raw SysEx or as text, chosen by the file's extension. No dialog;
// MidiMonitorView chooses the file and tells the user. Writes through
// CheckedFileWrite, so a failure leaves the target as it was. Any thread.
//
// Standard MIDI File (.mid, .midi): format 1, 1,000 ticks per quarter note at
// 60 beats per minute, so one tick is exactly one millisecond and each message
// sits at its arrival time (milliseconds since the link was made). Track 1
// holds only the tempo; tracks 2 and 3 hold ports 1 and 2 (each named "Port n"
// and carrying a MIDI port meta event). Channel messages and SysEx are plain
// events. System common and real-time messages cannot be: each goes into a
// sequencer-specific meta event (FF 7F) whose data are the controller maker's
// identifier 00 22 51 and then the message's bytes. An F7 escape would be the
// other way, but some readers refuse a file holding one with status bytes.
//
// SysEx (.syx): every whole SysEx, F0 to F7, one after another.
// Text (.txt): a header line of the column titles, then one line per row of
// its cells (MidiRowFormat), tab-separated, UTF-8, each line ending in CR LF.
//
// A SysEx the monitor kept only in part, or a row that is not a whole MIDI
// message, is left out of the .mid and .syx files (never written cut short)
// and counted; the text shows every row as the table does.
class MidiMonitorExport
{
public:
    enum class Format { midiFile, sysEx, text };

    // By the file's extension, whatever its case; none for any other.
    static std::optional<Format> formatOf (const juce::File& file);
    static juce::String extensionOf (Format format);

    struct Outcome
    {
        juce::Result result = juce::Result::ok();
        Format format = Format::midiFile;
        int written = 0;        // messages (rows for text)
        int partialSysEx = 0;   // left out: kept only in part
        int notWhole = 0;       // left out: not a whole MIDI message
    };

    // `columnTitles` name the text's columns, MidiRowFormat's Column order;
    // `numbers` is how the text's data cells show numbers, as the table does.
    // Fails, writing nothing, when the file's format is not known or nothing
    // of the rows can go into it.
    static Outcome write (const std::vector<MidiMonitorRow>& rows, const juce::StringArray& columnTitles,
                          const juce::File& file, MidiRowFormat::Numbers numbers = MidiRowFormat::Numbers::decimal);

    // Ticks per quarter note and the tempo that make a tick one millisecond.
    static constexpr int ticksPerQuarterNote = 1000;
    static constexpr int microsecondsPerQuarterNote = 1000000;
};
