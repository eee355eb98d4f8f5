/*
 * Maps a frame's command and sub-command to an event type and, when decoding fully, reads the
 * payload that type needs. typeOf() reads only the header in place, for the MIDI input thread;
 * decode() parses the whole frame, checks the maker identifier, then fills either the text or the
 * bank. Both give null for any pair typeFor() does not know, so they agree on which frames have a
 * type.
 */
#include "protocol/ProtocolEvent.h"
#include "protocol/ProtocolFrame.h"

namespace
{
    using Type = ProtocolEvent::Type;

    // Only the listed pairs have a type; any other sub-command under data or status, and any
    // system sub-command but log, gives null, so unknown frames are dropped rather than guessed.
    std::optional<Type> typeFor (std::uint8_t command, std::uint8_t subCommand) noexcept
    {
        if (command == Command::data)
        {
            switch (subCommand)
            {
                case Kind::presetUnasked: return Type::presetUnasked;
                case Kind::preset:        return Type::presetAnswer;
                case Kind::snapshotList:  return Type::snapshotList;
                case Kind::memory:        return Type::memoryReport;
                case Kind::deviceInfo:    return Type::deviceInfo;
                default:                  return std::nullopt;
            }
        }

        if (command == Command::status)
        {
            switch (subCommand)
            {
                case Status::rejected:         return Type::nack;
                case Status::accepted:         return Type::ack;
                case Status::changed:          return Type::changeNotice;
                case Status::snapshotsChanged: return Type::snapshotNotice;
                case Status::bank:             return Type::bankChange;
                default:                       return std::nullopt;
            }
        }

        if (command == Command::system && subCommand == SystemCommand::log)
            return Type::logLine;

        return std::nullopt;
    }
}

std::optional<ProtocolEvent::Type> ProtocolEvent::typeOf (const juce::MidiMessage& message) noexcept
{
    const auto header = ProtocolFrame::headerOf (message);
    // headerOf() has already compared the maker identifier, as decode() does through
    // hasOurMaker().
    return header ? typeFor (header->command, header->subCommand) : std::nullopt;
}

std::optional<ProtocolEvent> ProtocolEvent::decode (const juce::MidiMessage& message)
{
    return decode (message.getRawData(), (size_t) message.getRawDataSize());
}

std::optional<ProtocolEvent> ProtocolEvent::decode (const juce::uint8* bytes, size_t size)
{
    const auto frame = ProtocolFrame::parse (bytes, size);
    // parse() takes any maker identifier; it is compared here.
    if (! frame || ! frame->hasOurMaker())
        return std::nullopt;

    const auto type = typeFor (frame->command, frame->subCommand);
    if (! type)
        return std::nullopt;

    ProtocolEvent event;
    event.type = *type;
    const auto* payload = static_cast<const std::uint8_t*> (frame->payload.getData());
    const auto payloadSize = frame->payload.getSize();

    switch (event.type)
    {
        case Type::bankChange:
            // Only banks 0 to 11 exist; anything else would select a missing bank.
            if (payloadSize == 0 || payload[0] >= numSnapshotBanks)
                return std::nullopt;
            event.bank = payload[0];
            break;

        case Type::presetUnasked:
        case Type::presetAnswer:
        case Type::snapshotList:
        case Type::memoryReport:
        case Type::deviceInfo:
        case Type::logLine:
            // Invalid UTF-8 becomes U+FFFD, so a damaged document still yields text of the right
            // shape.
            event.text = ProtocolFrame::decodeText (payload, (int) payloadSize);
            break;

        case Type::nack:
        case Type::ack:
        case Type::changeNotice:
        case Type::snapshotNotice:
            // These types use no payload; any payload bytes they carry are ignored.
            break;
    }

    return event;
}
