#pragma once

#include "protocol/ProtocolTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <optional>

// One SysEx frame of the control protocol, taken apart:
// 0xF0, maker identifier (3 bytes), command, sub-command, payload, 0xF7.
// Plain data and functions; any thread.
class ProtocolFrame
{
public:
    using Maker = std::array<std::uint8_t, 3>;

    Maker maker {};
    std::uint8_t command = 0;
    std::uint8_t subCommand = 0;
    juce::MemoryBlock payload;

    // Command and sub-command of a frame with our maker identifier, read in
    // place (no copy, no allocation: the MIDI input thread calls it).
    struct Header
    {
        std::uint8_t command = 0;
        std::uint8_t subCommand = 0;
    };
    static std::optional<Header> headerOf (const juce::MidiMessage& message) noexcept;

    // Null unless the message is a whole SysEx frame (0xF0 ... 0xF7) with at
    // least the maker identifier, command and sub-command. Any maker identifier
    // is taken; the caller compares it.
    static std::optional<ProtocolFrame> parse (const juce::MidiMessage& message);
    static std::optional<ProtocolFrame> parse (const std::uint8_t* bytes, size_t size);

    static juce::MidiMessage build (const Maker& maker, std::uint8_t command, std::uint8_t subCommand,
                                    const void* payloadData = nullptr, size_t payloadSize = 0);
    static juce::MidiMessage build (std::uint8_t command, std::uint8_t subCommand,
                                    const void* payloadData = nullptr, size_t payloadSize = 0);

    // The payload is the text's UTF-8 bytes, without a terminating zero.
    static juce::MidiMessage buildWithText (const Maker& maker, std::uint8_t command, std::uint8_t subCommand,
                                            const juce::String& text);
    static juce::MidiMessage buildWithText (std::uint8_t command, std::uint8_t subCommand, const juce::String& text);

    bool hasOurMaker() const noexcept { return maker == makerIdentifier; }
    juce::String getPayloadText() const;

    // UTF-8 payload bytes as text. Invalid sequences become U+FFFD instead of
    // letting the decoder read past the payload.
    static juce::String decodeText (const std::uint8_t* data, int size);
};
