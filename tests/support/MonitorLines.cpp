/*
 * Turns test messages into one monitor batch and monitor rows into comparable text lines, using
 * the table's own cell formatting.
 */
#include "tests/support/MonitorLines.h"
#include "monitoring/MidiRowFormat.h"

MusicalMessageBatch MonitorLines::batch (const std::vector<Message>& messages)
{
    // Capacity is one byte plus, for each message, 16 bytes and its data capped at maxStoredBytes;
    // for example, two 3-byte messages give 1 + 19 + 19 = 39.
    size_t capacity = 1;
    for (const auto& message : messages)
        capacity += 16 + (size_t) juce::jmin ((int) message.bytes.size(), MusicalMessageBatch::maxStoredBytes);

    MusicalMessageBatch made (capacity);
    for (const auto& message : messages)
        made.add (message.port, message.elapsedMs, message.bytes.data(), (int) message.bytes.size());
    return made;
}

juce::String MonitorLines::of (const MidiMonitorRow& row)
{
    using Column = MidiRowFormat::Column;
    juce::StringArray cells;
    // The cells come in a fixed order (port, message, channel, data), which is the order tests
    // write their expected lines in.
    for (auto column : { Column::port, Column::message, Column::channel, Column::data })
        cells.add (MidiRowFormat::cellText (row, column));
    return juce::String (row.getElapsedMs()) + " " + cells.joinIntoString (",");
}

juce::StringArray MonitorLines::of (const std::vector<MidiMonitorRow>& rows)
{
    juce::StringArray lines;
    for (const auto& row : rows)
        lines.add (of (row));
    return lines;
}
