#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// What one frame from the controller means, decoded from its bytes. Any thread.
class ProtocolEvent
{
public:
    enum class Type
    {
        presetUnasked,  // 01 00: a preset document the controller sent by itself
        presetAnswer,   // 01 01: the preset, as asked for
        snapshotList,   // 01 05
        memoryReport,   // 01 7E
        deviceInfo,     // 01 7F
        nack,           // 7E 00: the oldest request that waits for an answer was refused
        ack,            // 7E 01: ... was taken
        changeNotice,   // 7E 02: memory, preset and snapshots may have changed
        snapshotNotice, // 7E 03: the snapshots may have changed
        bankChange,     // 7E 04: the controller selected a bank
        logLine         // 7F 00: one line of the controller's log
    };

    Type type = Type::ack;
    juce::String text; // the payload as text, for the documents and the log line
    int bank = -1;     // for bankChange: 0 to 11

    // Null for anything that is not a whole frame with our maker identifier and
    // a known command, and for a bank change without a valid bank.
    static std::optional<ProtocolEvent> decode (const juce::MidiMessage& message);
    static std::optional<ProtocolEvent> decode (const juce::uint8* bytes, size_t size);

    // Only the type, without decoding the payload (no allocation: the MIDI
    // input thread calls it).
    static std::optional<Type> typeOf (const juce::MidiMessage& message) noexcept;
};
