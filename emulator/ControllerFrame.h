#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <optional>

// One SysEx frame of the control protocol, taken apart:
// 0xF0, maker identifier (3 bytes), command, sub-command, payload, 0xF7.
class ControllerFrame
{
public:
    using Maker = std::array<std::uint8_t, 3>;

    // Number of SysEx data bytes before the payload.
    static constexpr int headerSize = 5;

    Maker maker {};
    std::uint8_t command = 0;
    std::uint8_t subCommand = 0;
    juce::MemoryBlock payload;

    // Null unless the message is SysEx with at least the maker identifier,
    // command and sub-command.
    static std::optional<ControllerFrame> parse (const juce::MidiMessage& message);

    static juce::MidiMessage build (const Maker& maker, std::uint8_t command, std::uint8_t subCommand,
                                    const void* payloadData = nullptr, size_t payloadSize = 0);

    // The payload is the text's UTF-8 bytes, without a terminating zero.
    static juce::MidiMessage buildWithText (const Maker& maker, std::uint8_t command, std::uint8_t subCommand,
                                            const juce::String& text);

    juce::String getPayloadText() const;
};
