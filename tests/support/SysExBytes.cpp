/*
 * Builds SysEx byte vectors for tests and unpacks messages into them. frame lays out F0, the maker
 * identifier, the given bytes, the text's UTF-8 and F7. message and raw wrap bytes in a
 * juce::MidiMessage.
 */
#include "tests/support/SysExBytes.h"
#include "protocol/ProtocolTable.h"

SysExBytes::Bytes SysExBytes::of (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    return Bytes (data, data + message.getRawDataSize());
}

SysExBytes::Bytes SysExBytes::frame (std::initializer_list<juce::uint8> afterMaker, const juce::String& text)
{
    Bytes bytes { 0xF0 };
    bytes.insert (bytes.end(), makerIdentifier.begin(), makerIdentifier.end());
    bytes.insert (bytes.end(), afterMaker.begin(), afterMaker.end());
    const auto* utf8 = text.toRawUTF8();
    // The byte count excludes the terminator, so no zero byte enters the frame, and empty text
    // adds nothing. For example, frame({0x02, 0x7f}) gives F0, the maker identifier, 02 7F, F7.
    bytes.insert (bytes.end(), utf8, utf8 + text.getNumBytesAsUTF8());
    bytes.push_back (0xF7);
    return bytes;
}

juce::MidiMessage SysExBytes::message (std::initializer_list<juce::uint8> afterMaker, const juce::String& text)
{
    return raw (frame (afterMaker, text));
}

juce::MidiMessage SysExBytes::raw (const Bytes& bytes)
{
    // Any bytes are taken as they are, without a check that they form a valid message.
    return juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size()));
}
