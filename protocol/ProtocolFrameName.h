#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// What the control monitor calls a frame of the control protocol: the
// command's name from the protocol table, with the places and the bank it
// names ("Move snapshot 1-05 to 1-13"); for anything else, its first bytes in
// hex. Plain functions; any thread.
class ProtocolFrameName
{
public:
    // A frame as it went on the wire (0xF0 ... 0xF7), or its first bytes;
    // `fromController` tells the two directions' meanings of a command apart.
    static juce::String of (const std::uint8_t* bytes, size_t size, bool fromController);

    // A snapshot place as the app shows it: bank and slot counted from 1, "1-05".
    static juce::String place (int bank, int slot);

    // The bytes in upper-case hex, space-separated; after maxBytes of them, "...".
    static juce::String hex (const std::uint8_t* bytes, size_t size, size_t maxBytes);

    static constexpr size_t unknownBytesShown = 16;
};
