#pragma once

#include "device/MusicalMessageBatch.h"
#include "monitoring/MidiMonitorRow.h"

#include <vector>

// MIDI monitor rows as tests write them: messages in as the link hands them
// over, each row out as one line of its cells.
namespace MonitorLines
{
    struct Message
    {
        juce::uint32 elapsedMs;
        int port; // 0 or 1
        std::vector<juce::uint8> bytes;
    };

    // The messages, oldest first, as one batch with room for all of them.
    MusicalMessageBatch batch (const std::vector<Message>& messages);

    // "<ms> <port>,<message>,<channel>,<data>": the arrival time in
    // milliseconds, then the other cells as the table shows them.
    juce::String of (const MidiMonitorRow& row);
    juce::StringArray of (const std::vector<MidiMonitorRow>& rows);
}
