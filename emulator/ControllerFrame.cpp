/*
 * Takes SysEx frames of the control protocol apart into maker, command, sub-command and payload,
 * and builds frames back from those parts. Text payloads travel as UTF-8 without a terminator.
 */
#include "emulator/ControllerFrame.h"

std::optional<ControllerFrame> ControllerFrame::parse (const juce::MidiMessage& message)
{
    // JUCE's SysEx data leaves out the F0 and F7 bytes, so five bytes cover the three maker bytes,
    // the command and the sub-command; a frame with only these has an empty payload.
    if (! message.isSysEx() || message.getSysExDataSize() < headerSize)
        return std::nullopt;

    const auto* data = message.getSysExData();
    ControllerFrame frame;
    frame.maker = { data[0], data[1], data[2] };
    frame.command = data[3];
    frame.subCommand = data[4];
    frame.payload.append (data + headerSize, (size_t) (message.getSysExDataSize() - headerSize));
    return frame;
}

juce::MidiMessage ControllerFrame::build (const Maker& maker, std::uint8_t command, std::uint8_t subCommand,
                                          const void* payloadData, size_t payloadSize)
{
    juce::MemoryBlock body;
    body.append (maker.data(), maker.size());
    body.append (&command, 1);
    body.append (&subCommand, 1);

    // A null pointer or a zero size leaves the header as the whole body.
    if (payloadData != nullptr && payloadSize > 0)
        body.append (payloadData, payloadSize);

    // createSysExMessage adds the F0 and F7 around the body.
    return juce::MidiMessage::createSysExMessage (body.getData(), (int) body.getSize());
}

juce::MidiMessage ControllerFrame::buildWithText (const Maker& maker, std::uint8_t command, std::uint8_t subCommand,
                                                  const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return build (maker, command, subCommand, utf8, text.getNumBytesAsUTF8());
}

juce::String ControllerFrame::getPayloadText() const
{
    // The size is passed, so the payload needs no terminating zero.
    return juce::String::fromUTF8 (static_cast<const char*> (payload.getData()), (int) payload.getSize());
}
