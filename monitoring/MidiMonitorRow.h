#pragma once

#include "monitoring/MidiMessageKind.h"

#include <juce_audio_basics/juce_audio_basics.h>

// One message as the MIDI monitor keeps it: when and on which port it arrived,
// and its bytes (of a long SysEx only the first ones, with its full size). A
// plain value; its cells are made from it only when they are drawn (see
// MidiRowFormat). Any thread.
class MidiMonitorRow
{
public:
    // `data` holds the first `storedSize` (at least one) of the message's `size` bytes.
    MidiMonitorRow (juce::uint32 elapsedMs, int port, const juce::uint8* data, int storedSize, int size);

    MidiMonitorRow (const MidiMonitorRow&) = default;
    MidiMonitorRow (MidiMonitorRow&&) noexcept = default;
    MidiMonitorRow& operator= (const MidiMonitorRow&) = default;
    // By copying: juce::MidiMessage's move assignment (7.0.5) leaks the heap
    // bytes of the message it replaces, and the table moves rows over each
    // other as it drops its oldest.
    MidiMonitorRow& operator= (MidiMonitorRow&& other) { return *this = static_cast<const MidiMonitorRow&> (other); }

    // Arrival, in milliseconds since the link was created.
    juce::uint32 getElapsedMs() const noexcept { return elapsedMs; }
    int getPort() const noexcept               { return port; } // 0 or 1
    MidiMessageKind getKind() const noexcept   { return midiMessageKindOfStatus (getByte (0)); }

    const juce::uint8* getData() const noexcept { return stored.getRawData(); }
    int getStoredSize() const noexcept          { return stored.getRawDataSize(); }
    int getSize() const noexcept                { return size; } // as received
    bool isTruncated() const noexcept           { return getStoredSize() < size; }
    // A stored byte, or 0 beyond them.
    juce::uint8 getByte (int index) const noexcept;

private:
    // Messages of up to 8 bytes live inside it, so rows copy without allocating.
    juce::MidiMessage stored;
    juce::uint32 elapsedMs;
    int port;
    int size;
};
