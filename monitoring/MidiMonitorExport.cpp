/*
 * Turns monitor rows into the bytes of a .mid, .syx or text file and writes them in one
 * replacement. write picks the format from the extension. Then midiFileOf, sysExOf or textOf
 * builds the whole file in memory, counting written and skipped rows in the shared Outcome.
 * Nothing is written when no row fits. fitOf decides what each row can become, and TrackBytes
 * turns absolute millisecond ticks into the delta times and track chunks of a Standard MIDI File.
 */
#include "monitoring/MidiMonitorExport.h"

#include "device/CheckedFileWrite.h"
#include "monitoring/MidiRowFormat.h"
#include "protocol/ProtocolTable.h"

namespace
{
    using Format = MidiMonitorExport::Format;

    // What a row can become in a .mid or .syx file.
    enum class Fit { channel, sysEx, system, partialSysEx, notWhole };

    // Checks that every byte in [start, end) is a data byte (below 0x80). An empty range passes.
    bool dataBytesBetween (const MidiMonitorRow& row, int start, int end)
    {
        for (int i = start; i < end; ++i)
            if (row.getByte (i) >= 0x80)
                return false;
        return true;
    }

    Fit fitOf (const MidiMonitorRow& row)
    {
        const int size = row.getStoredSize();
        const int status = row.getByte (0);

        // A truncated row fits no format. A truncated F0 is counted apart from other failures so
        // the user can be told that SysEx was cut.
        if (row.isTruncated())
            return status == 0xF0 ? Fit::partialSysEx : Fit::notWhole;

        if (size < 1 || status < 0x80)
            return Fit::notWhole;

        if (status < 0xF0)
        {
            const int type = status & 0xF0;
            // Program Change and Channel Pressure carry one data byte, and other channel messages
            // carry two. For example, 0xC3 needs size 2 and 0x93 needs size 3; any extra or
            // missing byte makes the row not whole.
            const int expected = (type == 0xC0 || type == 0xD0) ? 2 : 3;
            return size == expected && dataBytesBetween (row, 1, size) ? Fit::channel : Fit::notWhole;
        }

        // The row must end in F7 with only data bytes between, so F0 F7 (size 2) is the shortest
        // that passes.
        if (status == 0xF0)
            return size >= 2 && row.getByte (size - 1) == 0xF7 && dataBytesBetween (row, 1, size - 1) ? Fit::sysEx
                                                                                                      : Fit::notWhole;

        // A lone End of Exclusive ends nothing.
        if (status == 0xF7)
            return Fit::notWhole;

        // System common and real-time rows are not checked against a length for their status; only
        // their trailing bytes must be data bytes.
        return dataBytesBetween (row, 1, size) ? Fit::system : Fit::notWhole;
    }

    void writeBigEndian (juce::MemoryOutputStream& out, juce::uint32 value, int numBytes)
    {
        // Writes the most significant byte first; for example, 6 in 4 bytes gives 00 00 00 06.
        for (int shift = (numBytes - 1) * 8; shift >= 0; shift -= 8)
            out.writeByte ((char) ((value >> shift) & 0xFF));
    }

    // Builds a variable-length quantity: seven bits per byte, low groups collected first, then
    // written in reverse with the top bit set on all but the last. For example, 200 splits into
    // 0x48 and 0x01 and is written 81 48. Five bytes hold any 32-bit value.
    void writeVariableLength (juce::MemoryOutputStream& out, juce::uint32 value)
    {
        juce::uint8 bytes[5];
        int count = 0;

        do
        {
            bytes[count++] = (juce::uint8) (value & 0x7F);
            value >>= 7;
        }
        while (value != 0);

        while (count > 1)
            out.writeByte ((char) (bytes[--count] | 0x80));
        out.writeByte ((char) bytes[0]);
    }

    // One track's events, each placed at its tick; times never run backwards.
    class TrackBytes
    {
    public:
        void meta (juce::uint64 tick, juce::uint8 type, const void* data, size_t size)
        {
            delta (tick);
            out.writeByte ((char) 0xFF);
            out.writeByte ((char) type);
            writeVariableLength (out, (juce::uint32) size);
            out.write (data, size);
        }

        void event (juce::uint64 tick, const juce::uint8* data, size_t size)
        {
            delta (tick);
            out.write (data, size);
        }

        // Writes F0, then the length of the bytes after it (F7 included), then those bytes. For
        // example, F0 7E 7F F7 becomes F0 03 7E 7F F7. fitOf passes sysEx only with size 2 or
        // more, so size - 1 is at least 1.
        void sysEx (juce::uint64 tick, const juce::uint8* data, size_t size)
        {
            delta (tick);
            out.writeByte ((char) 0xF0);
            writeVariableLength (out, (juce::uint32) size - 1);
            out.write (data + 1, size - 1);
        }

        // Ends the track with End of Track at the last tick, so it adds no time, then appends the
        // MTrk chunk with its big-endian length. Calling it a second time would add another End of
        // Track.
        void endAndWriteTo (juce::MemoryOutputStream& file)
        {
            meta (lastTick, 0x2F, "", 0);
            file.write ("MTrk", 4);
            writeBigEndian (file, (juce::uint32) out.getDataSize(), 4);
            file.write (out.getData(), out.getDataSize());
        }

    private:
        // The longest delta time a file can hold.
        static constexpr juce::uint32 maxDelta = 0x0FFFFFFF;

        void delta (juce::uint64 tick)
        {
            // A tick earlier than the last one is moved up to it, so delta times are never
            // negative when ticks come out of order.
            tick = juce::jmax (tick, lastTick);

            // A longer pause is carried by empty text events.
            while (tick - lastTick > maxDelta)
            {
                // Each filler writes the maximum delta and an empty text event (FF 01 00). For
                // example, a gap of maxDelta + 5 becomes one filler and then a delta of 5.
                writeVariableLength (out, maxDelta);
                out.write ("\xFF\x01\x00", 3);
                lastTick += maxDelta;
            }

            writeVariableLength (out, (juce::uint32) (tick - lastTick));
            lastTick = tick;
        }

        juce::MemoryOutputStream out;
        juce::uint64 lastTick = 0;
    };

    juce::MemoryBlock midiFileOf (const std::vector<MidiMonitorRow>& rows, MidiMonitorExport::Outcome& outcome)
    {
        constexpr int numPorts = 2;
        TrackBytes tempo;
        // The tempo meta event holds microseconds per quarter note as three big-endian bytes:
        // 1,000,000 is 0F 42 40.
        const juce::uint8 tempoBytes[] = { (juce::uint8) (MidiMonitorExport::microsecondsPerQuarterNote >> 16),
                                           (juce::uint8) (MidiMonitorExport::microsecondsPerQuarterNote >> 8),
                                           (juce::uint8) MidiMonitorExport::microsecondsPerQuarterNote };
        tempo.meta (0, 0x51, tempoBytes, sizeof (tempoBytes));

        TrackBytes ports[numPorts];
        for (int port = 0; port < numPorts; ++port)
        {
            const juce::String name ("Port " + juce::String (port + 1));
            const auto portNumber = (juce::uint8) port;
            ports[port].meta (0, 0x03, name.toRawUTF8(), name.getNumBytesAsUTF8());
            // The port number is zero-based, so the track named "Port 1" carries 0.
            ports[port].meta (0, 0x21, &portNumber, 1);
        }

        for (const auto& row : rows)
        {
            // A getPort() of 1 goes to the second track ("Port 2"); any other value goes to the
            // first.
            auto& track = ports[row.getPort() == 1 ? 1 : 0];
            const juce::uint64 tick = row.getElapsedMs(); // one tick is one millisecond
            const auto size = (size_t) row.getStoredSize();

            switch (fitOf (row))
            {
                case Fit::channel: track.event (tick, row.getData(), size); break;
                case Fit::sysEx:   track.sysEx (tick, row.getData(), size); break;
                case Fit::system:
                {
                    // The meta event's data are makerIdentifier followed by the row's bytes, as
                    // stored.
                    juce::MemoryBlock data (makerIdentifier.data(), makerIdentifier.size());
                    data.append (row.getData(), size);
                    track.meta (tick, 0x7F, data.getData(), data.getSize());
                    break;
                }
                // continue skips the written count, so these rows are counted only as left out.
                case Fit::partialSysEx: ++outcome.partialSysEx; continue;
                case Fit::notWhole:     ++outcome.notWhole; continue;
            }

            ++outcome.written;
        }

        juce::MemoryOutputStream file;
        file.write ("MThd", 4);
        // The header chunk holds length 6, format 1, three tracks (tempo plus two ports) and the
        // ticks per quarter note.
        writeBigEndian (file, 6, 4);
        writeBigEndian (file, 1, 2);
        writeBigEndian (file, 1 + numPorts, 2);
        writeBigEndian (file, MidiMonitorExport::ticksPerQuarterNote, 2);
        // The tempo track goes first, as format 1 expects its first track to carry the tempo map.
        tempo.endAndWriteTo (file);
        for (auto& track : ports)
            track.endAndWriteTo (file);

        return file.getMemoryBlock();
    }

    juce::MemoryBlock sysExOf (const std::vector<MidiMonitorRow>& rows, MidiMonitorExport::Outcome& outcome)
    {
        juce::MemoryBlock bytes;

        for (const auto& row : rows)
        {
            switch (fitOf (row))
            {
                case Fit::sysEx:
                    // Whole SysEx rows are appended as stored, F0 through F7, with nothing between
                    // messages.
                    bytes.append (row.getData(), (size_t) row.getStoredSize());
                    ++outcome.written;
                    break;
                case Fit::partialSysEx: ++outcome.partialSysEx; break;
                // Only rows starting with F0 are counted as left out. Other rows that are not
                // whole were never SysEx and are skipped silently, like channel and system rows.
                case Fit::notWhole:     if (row.getByte (0) == 0xF0) ++outcome.notWhole; break;
                case Fit::channel:
                case Fit::system:       break;
            }
        }

        return bytes;
    }

    // A cell on one line of its own column, whatever it holds.
    juce::String oneLine (const juce::String& cell)
    {
        // Each tab, CR and LF becomes a space, so a cell cannot break the columns or lines.
        return cell.replaceCharacters ("\t\r\n", "   ");
    }

    juce::MemoryBlock textOf (const std::vector<MidiMonitorRow>& rows, const juce::StringArray& titles, MidiRowFormat::Numbers numbers,
                              MidiMonitorExport::Outcome& outcome)
    {
        juce::MemoryOutputStream text;
        const auto writeLine = [&text] (const juce::StringArray& cells)
        {
            const auto line = cells.joinIntoString ("\t") + "\r\n";
            // Raw bytes, not writeString(), which would add a zero terminator.
            text.write (line.toRawUTF8(), line.getNumBytesAsUTF8());
        };

        juce::StringArray cells;
        // Titles are indexed from 0 while Column values run from 1, so titles[0] heads Column 1. A
        // missing title gives an empty cell.
        for (int column = 0; column < MidiRowFormat::numColumns; ++column)
            cells.add (oneLine (titles[column]));
        writeLine (cells);

        for (const auto& row : rows)
        {
            cells.clearQuick();
            for (int column = 1; column <= MidiRowFormat::numColumns; ++column)
                cells.add (oneLine (MidiRowFormat::cellText (row, (MidiRowFormat::Column) column, numbers)));
            writeLine (cells);
            // Every row counts as written, so a text export fails only when there are no rows.
            ++outcome.written;
        }

        return text.getMemoryBlock();
    }

    juce::String nothingToWrite (Format format)
    {
        switch (format)
        {
            case Format::midiFile: return "None of the messages is a whole MIDI message.";
            case Format::sysEx:    return "None of the messages is a whole SysEx message.";
            case Format::text:     return "There are no messages.";
        }

        return {};
    }
}

std::optional<MidiMonitorExport::Format> MidiMonitorExport::formatOf (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".mid" || extension == ".midi") return Format::midiFile;
    if (extension == ".syx")                         return Format::sysEx;
    if (extension == ".txt")                         return Format::text;
    return std::nullopt;
}

juce::String MidiMonitorExport::extensionOf (Format format)
{
    switch (format)
    {
        case Format::midiFile: return ".mid";
        case Format::sysEx:    return ".syx";
        case Format::text:     return ".txt";
    }

    return {};
}

MidiMonitorExport::Outcome MidiMonitorExport::write (const std::vector<MidiMonitorRow>& rows,
                                                     const juce::StringArray& columnTitles, const juce::File& file,
                                                     MidiRowFormat::Numbers numbers)
{
    Outcome outcome;
    const auto format = formatOf (file);

    // An unknown extension fails before any bytes are built, and outcome.format keeps its default.
    if (! format.has_value())
    {
        outcome.result = juce::Result::fail ("Only .mid, .syx and .txt files can be written.");
        return outcome;
    }

    outcome.format = *format;
    juce::MemoryBlock bytes;

    switch (*format)
    {
        case Format::midiFile: bytes = midiFileOf (rows, outcome); break;
        case Format::sysEx:    bytes = sysExOf (rows, outcome); break;
        case Format::text:     bytes = textOf (rows, columnTitles, numbers, outcome); break;
    }

    // When every row was skipped, the file is left untouched and the failure message depends on
    // the format.
    if (outcome.written == 0)
        outcome.result = juce::Result::fail (nothingToWrite (*format));
    else
        outcome.result = CheckedFileWrite::replace (file, bytes.getData(), bytes.getSize());

    return outcome;
}
