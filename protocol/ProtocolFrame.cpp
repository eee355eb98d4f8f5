/*
 * Takes SysEx frames of the control protocol apart and builds them. framedData() checks the 0xF0
 * ... 0xF7 wrapping and the minimum length and hands back the bytes between; headerOf() compares
 * the maker identifier and reads command and sub-command in place, while parse() copies maker,
 * header and payload without comparing. build() passes maker, command, sub-command and payload to
 * JUCE's SysEx constructor, which adds 0xF0 and 0xF7. decodeText() checks every UTF-8 sequence
 * itself before JUCE decodes anything.
 */
#include "protocol/ProtocolFrame.h"

namespace
{
    // Length of the valid UTF-8 sequence at data, or 0 when it is not one.
    int validSequenceLength (const std::uint8_t* data, int available)
    {
        // The lead byte's high bits give the length and its low bits the start of the code point:
        // 0xE2 gives length 3 and starts from 0x02.
        const auto lead = data[0];
        int length = 0;
        juce::uint32 codePoint = 0;

        if (lead < 0x80)                 return 1;
        else if ((lead & 0xE0) == 0xC0)  { length = 2; codePoint = lead & 0x1Fu; }
        else if ((lead & 0xF0) == 0xE0)  { length = 3; codePoint = lead & 0x0Fu; }
        else if ((lead & 0xF8) == 0xF0)  { length = 4; codePoint = lead & 0x07u; }
        else                             return 0;

        // A sequence cut off by the end of the payload is invalid, so no byte past `available` is
        // read.
        if (length > available)
            return 0;

        for (int i = 1; i < length; ++i)
        {
            // Each continuation byte must be 10xxxxxx.
            if ((data[i] & 0xC0) != 0x80)
                return 0;
            codePoint = (codePoint << 6) | (data[i] & 0x3Fu);
        }

        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), code points above U+10FFFF and
        // surrogates.
        static constexpr juce::uint32 smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return 0;

        return length;
    }

    // The bytes between 0xF0 and 0xF7 of a whole frame long enough for the header, or null.
    const std::uint8_t* framedData (const std::uint8_t* bytes, size_t size, size_t& dataSize) noexcept
    {
        // The size must cover 0xF0, the header and 0xF7.
        if (bytes == nullptr || size < (size_t) protocolHeaderBytes + 2 || bytes[0] != 0xF0 || bytes[size - 1] != 0xF7)
            return nullptr;

        // Both wrapping bytes are left out.
        dataSize = size - 2;
        return bytes + 1;
    }
}

std::optional<ProtocolFrame::Header> ProtocolFrame::headerOf (const juce::MidiMessage& message) noexcept
{
    size_t size = 0;
    const auto* data = framedData (message.getRawData(), (size_t) message.getRawDataSize(), size);

    if (data == nullptr)
        return std::nullopt;

    for (size_t i = 0; i < makerIdentifier.size(); ++i)
        if (data[i] != makerIdentifier[i])
            return std::nullopt;

    return Header { data[3], data[4] };
}

std::optional<ProtocolFrame> ProtocolFrame::parse (const juce::MidiMessage& message)
{
    return parse (message.getRawData(), (size_t) message.getRawDataSize());
}

std::optional<ProtocolFrame> ProtocolFrame::parse (const std::uint8_t* bytes, size_t size)
{
    size_t dataSize = 0;
    const auto* data = framedData (bytes, size, dataSize);

    if (data == nullptr)
        return std::nullopt;

    ProtocolFrame frame;
    frame.maker = { data[0], data[1], data[2] };
    frame.command = data[3];
    frame.subCommand = data[4];
    // Everything after the header up to 0xF7; it may be empty.
    frame.payload.append (data + protocolHeaderBytes, dataSize - (size_t) protocolHeaderBytes);
    return frame;
}

juce::MidiMessage ProtocolFrame::build (const Maker& maker, std::uint8_t command, std::uint8_t subCommand,
                                        const void* payloadData, size_t payloadSize)
{
    juce::MemoryBlock body;
    body.append (maker.data(), maker.size());
    body.append (&command, 1);
    body.append (&subCommand, 1);

    // A null or empty payload builds a frame with the header only.
    if (payloadData != nullptr && payloadSize > 0)
        body.append (payloadData, payloadSize);

    return juce::MidiMessage::createSysExMessage (body.getData(), (int) body.getSize());
}

juce::MidiMessage ProtocolFrame::build (std::uint8_t command, std::uint8_t subCommand, const void* payloadData, size_t payloadSize)
{
    return build (makerIdentifier, command, subCommand, payloadData, payloadSize);
}

juce::MidiMessage ProtocolFrame::buildWithText (const Maker& maker, std::uint8_t command, std::uint8_t subCommand,
                                                const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    // getNumBytesAsUTF8() does not count the terminating zero.
    return build (maker, command, subCommand, utf8, text.getNumBytesAsUTF8());
}

juce::MidiMessage ProtocolFrame::buildWithText (std::uint8_t command, std::uint8_t subCommand, const juce::String& text)
{
    return buildWithText (makerIdentifier, command, subCommand, text);
}

juce::String ProtocolFrame::getPayloadText() const
{
    return decodeText (static_cast<const std::uint8_t*> (payload.getData()), (int) payload.getSize());
}

juce::String ProtocolFrame::decodeText (const std::uint8_t* data, int size)
{
    // First pass: when the whole payload is valid, one fromUTF8() call decodes it.
    bool valid = true;
    for (int i = 0; i < size && valid;)
    {
        const auto length = validSequenceLength (data + i, size - i);
        valid = length > 0;
        i += length;
    }

    if (valid)
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), size);

    juce::String text;
    // Each invalid byte becomes U+FFFD, three bytes in UTF-8, and valid sequences never grow, so 3
    // bytes per input byte is enough.
    text.preallocateBytes (static_cast<size_t> (size) * 3);

    for (int i = 0; i < size;)
    {
        if (const auto length = validSequenceLength (data + i, size - i); length > 0)
        {
            text += juce::String::fromUTF8 (reinterpret_cast<const char*> (data + i), length);
            i += length;
        }
        else
        {
            // One replacement per bad byte, then decoding resumes at the next byte: 41 FF 42 gives
            // "A", U+FFFD, "B".
            text += juce::String::charToString (static_cast<juce::juce_wchar> (0xFFFD));
            ++i;
        }
    }

    return text;
}
