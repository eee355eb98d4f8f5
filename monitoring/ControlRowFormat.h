#pragma once

#include "monitoring/ControlFrameRows.h"

// What the control monitor shows of a row: its columns and its payload. Made
// only when a row is drawn, copied or exported. Plain functions; message thread.
class ControlRowFormat
{
public:
    enum Column { timeColumn = 1, directionColumn, commandColumn, sizeColumn, answerColumn, roundTripColumn };
    static constexpr int numColumns = 6;

    static juce::String columnName (int column);

    // The text of one column of row `index` (the rows are needed to name an answer).
    static juce::String cellText (const ControlFrameRows& rows, int index, int column);

    // The frame's name (ProtocolFrameName).
    static juce::String name (const ControlFrameRows::Row& row);

    // What became of a request: "Waiting", "Ack", "Snapshot list", "Timed out"...;
    // empty for a frame that expects no answer.
    static juce::String answerText (const ControlFrameRows& rows, const ControlFrameRows::Row& row);

    // The payload (after command and sub-command, before 0xF7): JSON
    // pretty-printed when it is a JSON object or array, otherwise hex; a cut
    // frame says how much of it was kept.
    static juce::String payloadText (const ControlFrameRows::Row& row);

    // Every column, tab-separated, one line per row, with a header line.
    static juce::String tabSeparated (const ControlFrameRows& rows);
};
