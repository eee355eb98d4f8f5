/*
 * Turns a control-protocol frame into a short readable name for the monitor. of() accepts only
 * frames that start with 0xF0 and the maker identifier, and it drops a final 0xF7 from the
 * payload. It then asks answerName for frames from the controller and requestName for the others.
 * Each returns nothing for a command and sub-command pair it does not know, or for a payload too
 * short for the bytes it reads. Anything left unnamed falls back to hex() of at most
 * unknownBytesShown bytes.
 */
#include "protocol/ProtocolFrameName.h"
#include "protocol/ProtocolTable.h"

#include <optional>

namespace
{
    std::optional<juce::String> requestName (std::uint8_t command, std::uint8_t sub, const std::uint8_t* payload, size_t size)
    {
        // True when the payload holds count bank-and-slot pairs of two bytes each, so a move,
        // which names two places, needs at least 4 bytes.
        const auto places = [size] (size_t count) { return size >= 2 * count; };

        switch (command)
        {
            case Command::data:
                // Only a preset upload is named in this direction; any other data sub-command
                // falls through to nullopt and so to hex.
                if (sub == Kind::preset) return juce::String ("Preset upload");
                break;
            case Command::request:
                switch (sub)
                {
                    case Kind::preset:       return juce::String ("Preset request");
                    case Kind::snapshotList: return juce::String ("Snapshot list request");
                    case Kind::memory:       return juce::String ("Memory information request");
                    case Kind::deviceInfo:   return juce::String ("Device information request");
                    default: break;
                }
                break;
            case Command::update:
                // Example: payload 00 04 gives "Store snapshot 1-05".
                if (sub == Kind::snapshot && places (1))
                    return "Store snapshot " + ProtocolFrameName::place (payload[0], payload[1]);
                break;
            case Command::remove:
                if (sub == Kind::snapshot && places (1))
                    return "Remove snapshot " + ProtocolFrameName::place (payload[0], payload[1]);
                break;
            case Command::move:
                if (sub == Kind::snapshot && places (2))
                    return "Move snapshot " + ProtocolFrameName::place (payload[0], payload[1])
                           + " to " + ProtocolFrameName::place (payload[2], payload[3]);
                break;
            case Command::status:
                // The bank byte counts from 0, so payload 00 shows "Select bank 1".
                if (sub == Status::bank && size >= 1)
                    return "Select bank " + juce::String (payload[0] + 1);
                break;
            case Command::system:
                if (sub == SystemCommand::bootloader) return juce::String ("Restart into the bootloader");
                break;
            default:
                break;
        }

        // Nullopt tells of() to show the bytes in hex instead.
        return std::nullopt;
    }

    // The same job for frames from the controller, where data means an answer and status also
    // carries Ack, Nack and notices. The bank status here reads as a notice, where in requestName
    // it reads as a selection.
    std::optional<juce::String> answerName (std::uint8_t command, std::uint8_t sub, const std::uint8_t* payload, size_t size)
    {
        switch (command)
        {
            case Command::data:
                switch (sub)
                {
                    case Kind::presetUnasked: return juce::String ("Preset (unasked)");
                    case Kind::preset:        return juce::String ("Preset");
                    case Kind::snapshotList:  return juce::String ("Snapshot list");
                    case Kind::memory:        return juce::String ("Memory information");
                    case Kind::deviceInfo:    return juce::String ("Device information");
                    default: break;
                }
                break;
            case Command::status:
                switch (sub)
                {
                    case Status::rejected:         return juce::String ("Nack");
                    case Status::accepted:         return juce::String ("Ack");
                    case Status::changed:          return juce::String ("Change notice");
                    case Status::snapshotsChanged: return juce::String ("Snapshot change notice");
                    case Status::bank:
                        if (size >= 1)
                            return "Bank " + juce::String (payload[0] + 1) + " selected";
                        break;
                    default: break;
                }
                break;
            case Command::system:
                if (sub == SystemCommand::log) return juce::String ("Log line");
                break;
            default:
                break;
        }

        return std::nullopt;
    }
}

juce::String ProtocolFrameName::of (const std::uint8_t* bytes, size_t size, bool fromController)
{
    // A null pointer is treated as zero bytes, so nothing is read and hex() returns an empty
    // string.
    if (bytes == nullptr)
        size = 0;

    // 6 bytes: 0xF0, three maker bytes, the command and the sub-command, so the payload starts at
    // index 6.
    const auto header = (size_t) protocolHeaderBytes + 1; // 0xF0 and the header
    // Size is tested first, so the && stops before bytes[0] to bytes[3] (and later bytes[4] and
    // bytes[5]) can be read past the end.
    const bool ours = size >= header && bytes[0] == 0xF0 && bytes[1] == makerIdentifier[0]
                      && bytes[2] == makerIdentifier[1] && bytes[3] == makerIdentifier[2];

    if (ours)
    {
        // The payload ends before 0xF7, or where the stored bytes end.
        auto payloadSize = size - header;
        // A stored frame may be cut short, so 0xF7 is removed only when it is really the last
        // byte. Example: F0 00 22 51 7E 04 02 F7 has size 8, and its payload size falls from 2 to
        // 1.
        if (payloadSize > 0 && bytes[size - 1] == 0xF7)
            --payloadSize;

        const auto command = bytes[4], sub = bytes[5];
        const auto* payload = bytes + header;
        // The direction chooses the table because the same command byte means different things
        // each way.
        const auto name = fromController ? answerName (command, sub, payload, payloadSize)
                                         : requestName (command, sub, payload, payloadSize);
        if (name)
            return *name;
    }

    // Also reached for frames of this protocol whose command is unknown or whose payload is too
    // short.
    return hex (bytes, size, unknownBytesShown);
}

juce::String ProtocolFrameName::place (int bank, int slot)
{
    // Example: bank 0 and slot 4 give "1-05", with the slot padded to two digits.
    return juce::String::formatted ("%d-%02d", bank + 1, slot + 1);
}

juce::String ProtocolFrameName::hex (const std::uint8_t* bytes, size_t size, size_t maxBytes)
{
    // Null gives an empty string even when size is not zero.
    if (bytes == nullptr)
        return {};

    const auto shown = juce::jmin (size, maxBytes);
    auto text = juce::String::toHexString (bytes, (int) shown).toUpperCase();
    // " ..." is added only when bytes were left out. Example: 20 bytes with a maximum of 16 show
    // 16 bytes, then " ...".
    return size > shown ? text + " ..." : text;
}
