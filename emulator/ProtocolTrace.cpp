/*
 * Turns SysEx messages into one-line trace text. formatLine parses the frame, writes command,
 * sub-command and payload length, and appends the payload as text only when isPrintableText
 * accepts it.
 */
#include "emulator/ProtocolTrace.h"

#include "protocol/ProtocolTable.h"
#include "protocol/ProtocolFrame.h"

namespace
{
juce::String hexByte (std::uint8_t value)
{
    // Pads single digits, so 0x7 becomes "07".
    return juce::String::toHexString ((int) value).paddedLeft ('0', 2).toUpperCase();
}
} // namespace

juce::String ProtocolTrace::formatLine (Direction direction, const juce::MidiMessage& message)
{
    if (! message.isSysEx())
        return {};

    juce::String line (direction == Direction::appToDevice ? "app>dev " : "dev>app ");
    const auto frame = ProtocolFrame::parse (message);

    // A frame that does not parse or has another maker cannot be trusted for its command bytes, so
    // only the raw SysEx size is shown.
    if (! frame.has_value() || frame->maker != makerIdentifier)
        return line + "?? ?? " + juce::String (message.getSysExDataSize());

    const auto payloadSize = frame->payload.getSize();
    line << hexByte (frame->command) << ' ' << hexByte (frame->subCommand) << ' ' << juce::String ((juce::int64) payloadSize);

    // Empty payloads and those over 80 bytes skip the text check entirely.
    if (payloadSize > 0 && payloadSize <= (size_t) maxPayloadTextBytes
        && isPrintableText (frame->payload.getData(), payloadSize))
        line << ' ' << frame->getPayloadText();

    return line;
}

bool ProtocolTrace::isPrintableText (const void* data, size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);

    // Also rules out zero bytes, which would end the UTF-8 check early.
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] < 0x20 || bytes[i] == 0x7F)
            return false;

    const auto* chars = static_cast<const char*> (data);

    if (! juce::CharPointer_UTF8::isValidString (chars, (int) size))
        return false;

    // C1 control characters are valid UTF-8 but not printable either.
    for (auto c : juce::String::fromUTF8 (chars, (int) size))
        if (c >= 0x80 && c <= 0x9F)
            return false;

    return true;
}
