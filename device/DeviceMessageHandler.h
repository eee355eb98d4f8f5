#pragma once

#include "device/ControlFrameRecorder.h"

#include <juce_core/juce_core.h>

class MusicalMessageBatch;

// Where the dispatcher delivers what the device sends. The device session
// implements it; tests use their own. Everything is called on the message thread.
class DeviceMessageHandler
{
public:
    virtual ~DeviceMessageHandler() = default;

    virtual void applyPresetDocument (const juce::String& payload) = 0;
    virtual void applySnapshotList (const juce::String& payload) = 0;
    virtual void applyMemoryReport (const juce::String& payload) = 0;
    virtual void applyDeviceInfo (const juce::String& payload) = 0;
    virtual void applyBankChange (int bank) = 0;
    // The musical messages that arrived since the last batch, oldest first.
    virtual void addMidiBatch (const MusicalMessageBatch& batch) = 0;
    // Log rows ("<ms> <text>"), oldest first; droppedBefore lines older than
    // them were lost because the window fell behind.
    virtual void addLogLines (juce::uint64 droppedBefore, const juce::StringArray& rows) = 0;
    // The control port's frames recorded since the last batch, with the
    // pairings made meanwhile (see ControlFrameRecorder).
    virtual void addControlFrames (ControlFrameRecorder::Taken& /*taken*/) {}
};
