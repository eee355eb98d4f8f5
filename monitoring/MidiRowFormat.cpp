/*
 * Turns a monitor row into the text of each table column. shownAs classifies the row from its
 * status byte, and for Note On from its velocity. messageName and dataText use that classification
 * for the Message and Data cells, and dataText picks a layout per kind from the helpers that
 * format numbers, notes, controllers and SysEx. Numbers chooses decimal or hexadecimal for data
 * values. Missing bytes read as 0 through getByte, so short rows still format.
 */
#include "monitoring/MidiRowFormat.h"

#include "monitoring/LogLine.h"

namespace
{
    using Numbers = MidiRowFormat::Numbers;

    // How a message is named and what its data cell shows.
    enum class Shown
    {
        // noteOnAsOff is a Note On whose velocity is 0, named Note Off; data is a row whose first
        // byte is below 0x80 and so has no status byte.
        noteOff, noteOn, noteOnAsOff, polyAftertouch, controlChange, programChange, channelAftertouch, pitchBend,
        sysEx, quarterFrame, songPosition, songSelect, tuneRequest, endOfSysEx,
        clock, start, continuePlaying, stop, activeSensing, reset,
        undefined, data
    };

    Shown shownAs (const MidiMonitorRow& row) noexcept
    {
        const int status = row.getByte (0);

        // Bytes below 0x80 are data bytes, so a row starting with one has no status.
        if (status < 0x80)
            return Shown::data;

        // Channel messages are told apart by the high nibble alone, so 0x93 and 0x90 both give
        // Note On; statuses of 0xF0 and above fall through to the system switch.
        switch (status & 0xF0)
        {
            case 0x80: return Shown::noteOff;
            // Missing data bytes read as 0, so a Note On cut short is a Note Off too.
            case 0x90: return row.getByte (2) == 0 ? Shown::noteOnAsOff : Shown::noteOn;
            case 0xA0: return Shown::polyAftertouch;
            case 0xB0: return Shown::controlChange;
            case 0xC0: return Shown::programChange;
            case 0xD0: return Shown::channelAftertouch;
            case 0xE0: return Shown::pitchBend;
            default:   break;
        }

        switch (status)
        {
            case 0xF0: return Shown::sysEx;
            case 0xF1: return Shown::quarterFrame;
            case 0xF2: return Shown::songPosition;
            case 0xF3: return Shown::songSelect;
            case 0xF6: return Shown::tuneRequest;
            case 0xF7: return Shown::endOfSysEx;
            case 0xF8: return Shown::clock;
            case 0xFA: return Shown::start;
            case 0xFB: return Shown::continuePlaying;
            case 0xFC: return Shown::stop;
            case 0xFE: return Shown::activeSensing;
            case 0xFF: return Shown::reset;
            default:   return Shown::undefined; // F4, F5, F9, FD
        }
    }

    const char* messageName (Shown shown) noexcept
    {
        switch (shown)
        {
            case Shown::noteOff:
            case Shown::noteOnAsOff:       return "Note Off";
            case Shown::noteOn:            return "Note On";
            case Shown::polyAftertouch:    return "Poly Aftertouch";
            case Shown::controlChange:     return "Control Change";
            case Shown::programChange:     return "Program Change";
            case Shown::channelAftertouch: return "Channel Aftertouch";
            case Shown::pitchBend:         return "Pitch Bend";
            case Shown::sysEx:             return "SysEx";
            case Shown::quarterFrame:      return "MTC Quarter Frame";
            case Shown::songPosition:      return "Song Position";
            case Shown::songSelect:        return "Song Select";
            case Shown::tuneRequest:       return "Tune Request";
            case Shown::endOfSysEx:        return "End of SysEx";
            case Shown::clock:             return "Clock";
            case Shown::start:             return "Start";
            case Shown::continuePlaying:   return "Continue";
            case Shown::stop:              return "Stop";
            case Shown::activeSensing:     return "Active Sensing";
            case Shown::reset:             return "Reset";
            case Shown::undefined:         return "Undefined";
            case Shown::data:              return "Data";
        }

        return "";
    }

    // MIDI 1.0's names of the controllers that have one; 32 to 63 are the LSBs of 0 to 31.
    const char* controllerName (int number) noexcept
    {
        switch (number)
        {
            case 0:   return "Bank Select";
            case 1:   return "Modulation";
            case 2:   return "Breath";
            case 4:   return "Foot";
            case 5:   return "Portamento Time";
            case 6:   return "Data Entry";
            case 7:   return "Volume";
            case 8:   return "Balance";
            case 10:  return "Pan";
            case 11:  return "Expression";
            case 12:  return "Effect Control 1";
            case 13:  return "Effect Control 2";
            case 16:  return "General Purpose 1";
            case 17:  return "General Purpose 2";
            case 18:  return "General Purpose 3";
            case 19:  return "General Purpose 4";
            case 64:  return "Sustain";
            case 65:  return "Portamento";
            case 66:  return "Sostenuto";
            case 67:  return "Soft Pedal";
            case 68:  return "Legato";
            case 69:  return "Hold 2";
            case 70:  return "Sound Variation";
            case 71:  return "Timbre";
            case 72:  return "Release Time";
            case 73:  return "Attack Time";
            case 74:  return "Brightness";
            case 75:  return "Decay Time";
            case 76:  return "Vibrato Rate";
            case 77:  return "Vibrato Depth";
            case 78:  return "Vibrato Delay";
            case 79:  return "Sound Controller 10";
            case 80:  return "General Purpose 5";
            case 81:  return "General Purpose 6";
            case 82:  return "General Purpose 7";
            case 83:  return "General Purpose 8";
            case 84:  return "Portamento Control";
            case 91:  return "Reverb";
            case 92:  return "Tremolo";
            case 93:  return "Chorus";
            case 94:  return "Detune";
            case 95:  return "Phaser";
            case 96:  return "Data Increment";
            case 97:  return "Data Decrement";
            case 98:  return "NRPN LSB";
            case 99:  return "NRPN MSB";
            case 100: return "RPN LSB";
            case 101: return "RPN MSB";
            case 120: return "All Sound Off";
            case 121: return "Reset All Controllers";
            case 122: return "Local Control";
            case 123: return "All Notes Off";
            case 124: return "Omni Off";
            case 125: return "Omni On";
            case 126: return "Mono On";
            case 127: return "Poly On";
            // Null lets controllerText fall back to an LSB name or to the number alone.
            default:  return nullptr;
        }
    }

    const char* quarterFramePiece (int piece) noexcept
    {
        constexpr const char* pieces[] = { "Frames low", "Frames high", "Seconds low", "Seconds high",
                                           "Minutes low", "Minutes high", "Hours low", "Hours high and rate" };
        // Masking with 7 keeps any piece number inside the eight-entry table.
        return pieces[piece & 7];
    }

    // The names MIDI 1.0 itself gives to maker IDs; makers are shown by their ID.
    const char* reservedMakerName (int id) noexcept
    {
        switch (id)
        {
            case 0x7D: return "Non-Commercial";
            case 0x7E: return "Universal Non-Real Time";
            case 0x7F: return "Universal Real Time";
            default:   return nullptr;
        }
    }

    juce::String number (int value, Numbers numbers, int hexDigits = 2)
    {
        // Hexadecimal is padded on the left with zeros: 10 gives 0a, and 3098 with four digits
        // gives 0c1a.
        return numbers == Numbers::hexadecimal ? juce::String::toHexString (value).paddedLeft ('0', hexDigits)
                                               : juce::String (value);
    }

    juce::String bytesText (const juce::uint8* bytes, int count, Numbers numbers)
    {
        if (numbers == Numbers::hexadecimal)
            return juce::String::toHexString (bytes, count, 1);

        juce::String text;
        // Leaves room for three digits and a space per byte, so the loop need not regrow the
        // string.
        text.preallocateBytes ((size_t) count * 4);

        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                text << ' ';
            text << (int) bytes[i];
        }

        return text;
    }

    juce::String allBytes (const MidiMonitorRow& row, Numbers numbers)
    {
        return bytesText (row.getData(), row.getStoredSize(), numbers);
    }

    // Middle C (note 60) is C3.
    juce::String noteAnd (int note, int value, Numbers numbers)
    {
        // Octave base 3 names note 60 C3, with sharps; the value follows after three spaces, so
        // note 60 with velocity 100 reads "C3   100".
        return juce::MidiMessage::getMidiNoteName (note, true, true, 3) + "   " + number (value, numbers);
    }

    int fourteenBits (const MidiMonitorRow& row) noexcept
    {
        // Byte 1 holds the low seven bits and byte 2 the high seven, so 0x00 0x40 gives 8192.
        return ((row.getByte (2) & 0x7F) << 7) | (row.getByte (1) & 0x7F);
    }

    juce::String controllerText (int controller, int value, Numbers numbers)
    {
        auto text = number (controller, numbers);

        if (const auto* name = controllerName (controller))
            text << ' ' << name;
        else if (controller >= 32 && controller < 64 && controllerName (controller - 32) != nullptr)
            text << ' ' << controllerName (controller - 32) << " LSB";

        return text << "   " << number (value, numbers);
    }

    // "ID 7d, 5 bytes: f0 7d ..."; a three-byte ID starts with 00.
    juce::String sysExText (const MidiMonitorRow& row, Numbers numbers)
    {
        juce::String text;
        const int first = row.getByte (1);

        // A maker ID is read only when a second byte is stored and is a data byte; a status byte
        // there leaves the ID out.
        if (row.getStoredSize() > 1 && first < 0x80)
        {
            // A first ID byte of 0 marks a three-byte ID, cut to the bytes actually stored; any
            // other first byte is a one-byte ID. The ID is always written in hexadecimal, whatever
            // numbers says.
            const int idSize = first == 0 ? juce::jmin (3, row.getStoredSize() - 1) : 1;
            text << "ID " << juce::String::toHexString (row.getData() + 1, idSize, 1);

            if (const auto* name = reservedMakerName (first))
                text << " (" << name << ')';

            text << ", ";
        }

        // The size given is the full received size, while the bytes listed are only the stored
        // ones.
        text << row.getSize() << (row.getSize() == 1 ? " byte: " : " bytes: ") << allBytes (row, numbers);

        if (row.isTruncated())
            text << juce::String::fromUTF8 (" \xe2\x80\xa6");

        return text;
    }

    juce::String dataText (const MidiMonitorRow& row, Shown shown, Numbers numbers)
    {
        // Bytes past the stored ones read as 0, so a lone 0x90 byte has a byte 2 of 0 and is shown
        // as noteOnAsOff.
        const int byte1 = row.getByte (1), byte2 = row.getByte (2);
        juce::String text;

        switch (shown)
        {
            case Shown::noteOff:
            case Shown::noteOn:
            case Shown::polyAftertouch:    text = noteAnd (byte1, byte2, numbers); break;
            // Returns at once, so no truncation note is added to this case.
            case Shown::noteOnAsOff:       return noteAnd (byte1, byte2, numbers) + "   (sent as Note On)";
            case Shown::controlChange:     text = controllerText (byte1, byte2, numbers); break;
            case Shown::programChange:
            case Shown::channelAftertouch:
            case Shown::songSelect:        text = number (byte1, numbers); break;
            // Hexadecimal shows the raw 14-bit value, while decimal centres it on 8192: 0x00 0x40
            // reads 2000 in hexadecimal and 0 in decimal.
            case Shown::pitchBend:         text = numbers == Numbers::hexadecimal ? number (fourteenBits (row), numbers, 4)
                                                                                  : juce::String (fourteenBits (row) - 8192);
                                           break;
            case Shown::songPosition:      text = number (fourteenBits (row), numbers, 4); break;
            // The piece is the data byte's high nibble and its value the low nibble, so 0x35 reads
            // "Seconds high 5".
            case Shown::quarterFrame:      text = juce::String (quarterFramePiece (byte1 >> 4)) + " " + number (byte1 & 0x0F, numbers); break;
            // SysEx returns its own text, which already marks truncation.
            case Shown::sysEx:             return sysExText (row, numbers);
            case Shown::undefined:
            case Shown::data:              text = allBytes (row, numbers); break;
            case Shown::tuneRequest:
            case Shown::endOfSysEx:
            case Shown::clock:
            case Shown::start:
            case Shown::continuePlaying:
            case Shown::stop:
            case Shown::activeSensing:
            // One-byte system messages carry no data, so their cell stays empty unless the row was
            // cut short.
            case Shown::reset:             break;
        }

        // A row stored short ends with a marker and its full received size, as in "(300 bytes)"
        // for a 300-byte message.
        if (row.isTruncated())
            text << juce::String::fromUTF8 (" \xe2\x80\xa6 (") << row.getSize() << " bytes)";

        return text;
    }

    juce::String channelText (const MidiMonitorRow& row)
    {
        const int status = row.getByte (0);
        // Only channel messages have a channel; the low nibble 0 to 15 is shown as 1 to 16, and
        // system and data rows stay blank.
        return status >= 0x80 && status < 0xF0 ? juce::String ((status & 0x0F) + 1) : juce::String();
    }
}

juce::String MidiRowFormat::cellText (const MidiMonitorRow& row, Column column, Numbers numbers)
{
    switch (column)
    {
        // Times are formatted by the log's own routine, so the monitor and the log show them
        // alike.
        case Column::time:    return logTimeText (row.getElapsedMs());
        // Any port other than 0 reads "2".
        case Column::port:    return row.getPort() == 0 ? "1" : "2";
        case Column::message: return messageName (shownAs (row));
        case Column::channel: return channelText (row);
        // shownAs runs again for each cell, since rows keep no stored classification.
        case Column::data:    return dataText (row, shownAs (row), numbers);
    }

    return {};
}
