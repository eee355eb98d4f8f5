/*
 * Implements every DeviceMessageHandler callback by appending a tagged string to calls, so a test
 * can compare everything the dispatcher did as one ordered list. Each MIDI batch is also counted,
 * and each of its messages is added as a monitor line. Log lines follow a dropped-count entry when
 * the count is nonzero.
 */
#pragma once

#include "device/DeviceMessageHandler.h"
#include "device/MusicalMessageBatch.h"
#include "tests/support/MonitorLines.h"

#include <vector>

// Records every call the dispatcher makes, in order, as "operation:argument".
class RecordingHandler : public DeviceMessageHandler
{
public:
    void applyPresetDocument (const juce::String& payload) override { calls.add ("preset:" + payload); }
    void applySnapshotList (const juce::String& payload) override   { calls.add ("snapshots:" + payload); }
    void applyMemoryReport (const juce::String& payload) override   { calls.add ("memory:" + payload); }
    void applyDeviceInfo (const juce::String& payload) override     { calls.add ("info:" + payload); }
    void applyBankChange (int bank) override                        { calls.add ("bank:" + juce::String (bank)); }
    void addMidiBatch (const MusicalMessageBatch& batch) override
    {
        ++batches;
        // Asking for batch.size() messages visits the whole batch, so it adds one entry per
        // message, in the order visitNewest hands them.
        batch.visitNewest (batch.size(), [this] (const MusicalMessageBatch::Message& m)
        {
            calls.add ("midi:" + MonitorLines::of (MidiMonitorRow (m.elapsedMs, m.port, m.data, m.storedSize, m.size)));
        });
    }
    void addLogLines (juce::uint64 droppedBefore, const juce::StringArray& rows) override
    {
        // When nothing was dropped, no entry is added, so a plain log shows only its lines.
        if (droppedBefore > 0)
            calls.add ("log-dropped:" + juce::String (droppedBefore));
        for (const auto& row : rows)
            calls.add ("log:" + row);
    }

    juce::StringArray calls;
    // Counts calls, not messages, so tests can tell how the messages were grouped into batches.
    int batches = 0;
};
