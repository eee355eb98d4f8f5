/*
 * Builds each request frame through ProtocolFrame::build or buildWithText, taking the command and
 * sub-command from the protocol table. Bank and slot values pass through dataByte. Update and
 * remove share withPlaceAndText, which puts the place before the text.
 */
#include "protocol/ProtocolRequests.h"
#include "protocol/ProtocolFrame.h"

namespace
{
    // Bank and slot numbers travel as single data bytes; one out of range
    // stays out of the controller's range (which it refuses) instead of
    // breaking the frame or naming another place.
    std::uint8_t dataByte (int value)
    {
        // Values 0 to 0x7E pass unchanged; anything else, such as -1, 200 or 0x7F itself, becomes
        // 0x7F.
        return static_cast<std::uint8_t> (value >= 0 && value < 0x7F ? value : 0x7F);
    }

    juce::MidiMessage withPlaceAndText (std::uint8_t command, int bank, int slot, const juce::String& text)
    {
        juce::MemoryBlock payload;
        // Bank first, then slot: the order ProtocolFrameName reads them back in.
        const std::uint8_t place[] = { dataByte (bank), dataByte (slot) };
        payload.append (place, sizeof (place));
        // The text goes as its raw UTF-8 bytes with no terminator, so the caller must already have
        // escaped it to bytes below 0x80.
        payload.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return ProtocolFrame::build (command, Kind::snapshot, payload.getData(), payload.getSize());
    }
}

juce::MidiMessage ProtocolRequests::uploadPreset (const juce::String& document)
{
    return ProtocolFrame::buildWithText (Command::data, Kind::preset, document);
}

juce::MidiMessage ProtocolRequests::requestPreset()        { return ProtocolFrame::build (Command::request, Kind::preset); }
juce::MidiMessage ProtocolRequests::requestSnapshotList()  { return ProtocolFrame::build (Command::request, Kind::snapshotList); }
juce::MidiMessage ProtocolRequests::requestMemoryInfo()    { return ProtocolFrame::build (Command::request, Kind::memory); }
juce::MidiMessage ProtocolRequests::requestDeviceInfo()    { return ProtocolFrame::build (Command::request, Kind::deviceInfo); }

juce::MidiMessage ProtocolRequests::updateSnapshot (int bank, int slot, const juce::String& json)
{
    return withPlaceAndText (Command::update, bank, slot, json);
}

juce::MidiMessage ProtocolRequests::removeSnapshot (int bank, int slot)
{
    // An empty text leaves a payload of just the two place bytes.
    return withPlaceAndText (Command::remove, bank, slot, {});
}

juce::MidiMessage ProtocolRequests::moveSnapshot (int fromBank, int fromSlot, int toBank, int toSlot)
{
    // The source pair first, then the destination pair, four bytes in all.
    const std::uint8_t places[] = { dataByte (fromBank), dataByte (fromSlot), dataByte (toBank), dataByte (toSlot) };
    return ProtocolFrame::build (Command::move, Kind::snapshot, places, sizeof (places));
}

juce::MidiMessage ProtocolRequests::selectSnapshotBank (int bank)
{
    const auto byte = dataByte (bank);
    // A one-byte payload holding the bank counted from 0.
    return ProtocolFrame::build (Command::status, Status::bank, &byte, 1);
}

juce::MidiMessage ProtocolRequests::requestUpdateMode()
{
    return ProtocolFrame::build (Command::system, SystemCommand::bootloader);
}
