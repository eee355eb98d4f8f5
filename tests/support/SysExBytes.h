#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>
#include <vector>

namespace SysExBytes
{
    using Bytes = std::vector<juce::uint8>;

    // The whole message, status byte included.
    Bytes of (const juce::MidiMessage& message);

    // 0xF0, the maker identifier, the given bytes, the UTF-8 of text, 0xF7.
    Bytes frame (std::initializer_list<juce::uint8> afterMaker, const juce::String& text = {});

    // The same frame as a message.
    juce::MidiMessage message (std::initializer_list<juce::uint8> afterMaker, const juce::String& text = {});

    // Any bytes, taken as one message.
    juce::MidiMessage raw (const Bytes& bytes);
}
