#include "monitoring/MidiRowFormat.h"

#include "monitoring/LogLine.h"

namespace
{
    // How a message is named and what its data cell shows.
    enum class Shown { noteOn, noteOff, programChange, controller, sysEx, start, stop, tuneRequest, unknown };

    Shown shownAs (const MidiMonitorRow& row)
    {
        const int status = row.getByte (0);
        const int type = status & 0xF0;

        if (type == 0x90 && row.getByte (2) != 0) return Shown::noteOn;
        if (type == 0x80 || type == 0x90)         return Shown::noteOff;
        if (type == 0xC0)                         return Shown::programChange;
        if (type == 0xB0)                         return Shown::controller;

        switch (status)
        {
            case 0xF0: return Shown::sysEx;
            case 0xFA: return Shown::start;
            case 0xFC: return Shown::stop;
            case 0xF6: return Shown::tuneRequest;
            default:   return Shown::unknown;
        }
    }

    juce::String messageName (Shown shown)
    {
        switch (shown)
        {
            case Shown::noteOn:        return "Note On";
            case Shown::noteOff:       return "Note Off";
            case Shown::programChange: return "Program Change";
            case Shown::controller:    return "Controller";
            case Shown::sysEx:         return "SysEx";
            case Shown::start:         return "Start";
            case Shown::stop:          return "Stop";
            case Shown::tuneRequest:   return "Tune Request";
            case Shown::unknown:       return "Unknown";
        }

        return {};
    }

    juce::String channelText (const MidiMonitorRow& row, Shown shown)
    {
        const int status = row.getByte (0);

        switch (shown)
        {
            case Shown::sysEx:
            case Shown::start:
            case Shown::stop:
            case Shown::tuneRequest: return {};
            // System messages carry no channel.
            case Shown::unknown:     if (status >= 0xF0) return "0"; break;
            case Shown::noteOn:
            case Shown::noteOff:
            case Shown::programChange:
            case Shown::controller:  break;
        }

        return juce::String ((status & 0x0F) + 1);
    }

    juce::String hexBytes (const MidiMonitorRow& row)
    {
        return juce::String::toHexString (row.getData(), row.getStoredSize(), 1);
    }

    juce::String bytesText (const MidiMonitorRow& row, Shown shown)
    {
        const int byte1 = row.getByte (1), byte2 = row.getByte (2);

        switch (shown)
        {
            // Middle C (note 60) is C3.
            case Shown::noteOn:
            case Shown::noteOff:       return juce::MidiMessage::getMidiNoteName (byte1, true, true, 3) + "   " + juce::String (byte2);
            case Shown::programChange: return juce::String (byte1);
            case Shown::controller:    return juce::String (byte1) + "    " + juce::String (byte2);
            case Shown::sysEx:
            case Shown::unknown:       return hexBytes (row);
            case Shown::start:
            case Shown::stop:
            case Shown::tuneRequest:   return {};
        }

        return {};
    }

    juce::String dataText (const MidiMonitorRow& row, Shown shown)
    {
        auto data = bytesText (row, shown);

        if (row.isTruncated())
            data << juce::String::fromUTF8 (" \xe2\x80\xa6 (") << row.getSize() << " bytes)";

        return data;
    }
}

juce::String MidiRowFormat::cellText (const MidiMonitorRow& row, Column column)
{
    switch (column)
    {
        case Column::time:    return logTimeText (row.getElapsedMs());
        case Column::port:    return row.getPort() == 0 ? "1" : "2";
        case Column::message: return messageName (shownAs (row));
        case Column::channel: return channelText (row, shownAs (row));
        case Column::data:    return dataText (row, shownAs (row));
    }

    return {};
}
