/*
 * Turns rows into the text the control monitor shows: column headings, the table's cells, the
 * payload pane's text and the tab-separated export. cellText reads a row by index and calls
 * answerText, which may look up the answering row in the same ControlFrameRows to name it.
 */
#include "monitoring/ControlRowFormat.h"
#include "protocol/ProtocolFrameName.h"
#include "protocol/ProtocolTable.h"

juce::String ControlRowFormat::columnName (int column)
{
    switch (column)
    {
        case timeColumn:      return "Time (ms)";
        case directionColumn: return "Direction";
        case commandColumn:   return "Command";
        case sizeColumn:      return "Size";
        case answerColumn:    return "Answer";
        case roundTripColumn: return "Round trip";
        default:        return {};
    }
}

juce::String ControlRowFormat::name (const ControlFrameRows::Row& row)
{
    return ProtocolFrameName::of (row.frame.bytes.data(), row.frame.bytes.size(), row.frame.fromController);
}

juce::String ControlRowFormat::answerText (const ControlFrameRows& rows, const ControlFrameRows::Row& row)
{
    if (! row.outcome)
        return {};

    using Outcome = AnswerQueue::Outcome;
    juce::String text;

    // Waiting, timed out and missed return at once, so only the outcomes that break out of the
    // switch can get the "(after timing out)" note.
    switch (*row.outcome)
    {
        case Outcome::waiting:  return "Waiting";
        case Outcome::ack:      text = "Ack"; break;
        case Outcome::nack:     text = "Nack"; break;
        case Outcome::document:
            // The document's own name, while its row is kept.
            if (const auto* answered = rows.find (row.answer))
                text = name (*answered);
            else
                text = "Document";
            break;
        case Outcome::timedOut: return "Timed out";
        case Outcome::unclear:  text = "Unclear"; break;
        case Outcome::lost:     text = "Lost"; break;
        case Outcome::missed:   return "No answer (a later one came)";
    }

    // Example: a request whose waiter timed out and then got an ack reads "Ack (after timing
    // out)".
    return row.timedOutFirst ? text + " (after timing out)" : text;
}

juce::String ControlRowFormat::cellText (const ControlFrameRows& rows, int index, int column)
{
    // An index outside 0 to size - 1 gives an empty cell instead of reading past the deque.
    if (! juce::isPositiveAndBelow (index, rows.size()))
        return {};

    const auto& row = rows.getRows()[(size_t) index];

    switch (column)
    {
        case timeColumn:      return juce::String (row.frame.elapsedMs);
        case directionColumn: return row.frame.fromController ? "From controller" : "To controller";
        case commandColumn:   return name (row);
        case sizeColumn:      return juce::String (row.frame.size);
        case answerColumn:    return answerText (rows, row);
        case roundTripColumn:
            // Empty when no request is followed and while still waiting, since no settlement has
            // set roundTripMs yet.
            return row.outcome && *row.outcome != AnswerQueue::Outcome::waiting ? juce::String (row.roundTripMs) + " ms"
                                                                                 : juce::String();
        default:        return {};
    }
}

juce::String ControlRowFormat::payloadText (const ControlFrameRows::Row& row)
{
    const auto& bytes = row.frame.bytes;
    // The payload starts after protocolHeaderBytes plus one more byte.
    const auto header = (size_t) protocolHeaderBytes + 1;
    auto end = bytes.size();
    // Only a complete frame loses its trailing 0xF7; in a cut frame the last byte is data.
    if (! row.isCut() && end > 0 && bytes[end - 1] == 0xF7)
        --end;

    // Clamping to end keeps the pointer inside the bytes when the frame is shorter than the
    // header, and payloadSize is then 0.
    const auto* payload = bytes.data() + juce::jmin (header, end);
    const auto payloadSize = end > header ? end - header : 0;
    juce::String text;

    const auto first = payloadSize > 0 ? payload[0] : 0;
    // JSON is tried only on a complete payload starting with { or [, since a cut one cannot parse.
    if (! row.isCut() && (first == '{' || first == '['))
    {
        juce::var parsed;
        const auto source = juce::String::fromUTF8 (reinterpret_cast<const char*> (payload), (int) payloadSize);
        // A parse error or a scalar result leaves text empty, so the hex fallback below runs.
        if (juce::JSON::parse (source, parsed).wasOk() && (parsed.isObject() || parsed.isArray()))
            text = juce::JSON::toString (parsed, false).replace ("\r\n", "\n"); // one line end throughout
    }

    if (text.isEmpty())
        text = ProtocolFrameName::hex (payload, payloadSize, payloadSize);

    // Example: with 1024 of 3000 bytes kept, the hex of the kept payload is followed by "(the
    // first 1024 of 3000 bytes were kept)".
    if (row.isCut())
        text << "\n(the first " << (int) bytes.size() << " of " << (int) row.frame.size << " bytes were kept)";

    return text;
}

juce::String ControlRowFormat::tabSeparated (const ControlFrameRows& rows)
{
    juce::StringArray lines;

    juce::StringArray cells;
    for (int column = 1; column <= numColumns; ++column)
        cells.add (columnName (column));
    lines.add (cells.joinIntoString ("\t"));

    for (int index = 0; index < rows.size(); ++index)
    {
        cells.clearQuick();
        for (int column = 1; column <= numColumns; ++column)
            cells.add (cellText (rows, index, column));
        lines.add (cells.joinIntoString ("\t"));
    }

    // CRLF line ends, with one after the last line too, so every row line is terminated.
    return lines.joinIntoString ("\r\n") + "\r\n";
}
