#pragma once

#include "device/DeviceMessageHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

class Midi;

// Decides on the message thread what a received message is and where it goes.
class MessageDispatcher
{
public:
    // What the MIDI input thread needs to know of a control-port message to
    // choose its path: log lines and change notices travel bounded, anything
    // else (answers, documents, acknowledgements) is handed over whole.
    enum class ControlKind { logLine, changeNotice, snapshotNotice, bankNotice, other };
    static ControlKind controlKind (const juce::MidiMessage& message) noexcept;

    // The bank a bank notice's payload selects; nothing without a payload byte
    // or for a bank that does not exist (only 0 to 11 do). Any thread.
    static std::optional<int> noticedBank (const juce::uint8* payload, int payloadSize) noexcept;

    // Header bytes before a control message's payload: maker identifier, command, sub-command.
    static constexpr int headerBytes = 5;

    static void dispatch (Midi& midi,
                          DeviceMessageHandler& handler,
                          const juce::MidiMessage& message,
                          const juce::String& portLabel,
                          bool fromControlPort,
                          const juce::String& timestamp);

    // UTF-8 payload bytes as text. Invalid sequences become U+FFFD instead of
    // letting the decoder read past the payload.
    static juce::String decodePayload (const juce::uint8* data, int size);
};
