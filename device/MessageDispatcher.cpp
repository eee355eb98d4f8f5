#include "device/MessageDispatcher.h"
#include "device/MakerIdentifier.h"
#include "device/Midi.h"
#include "monitoring/MidiMessageDescription.h"

namespace
{
    // Length of the valid UTF-8 sequence at data, or 0 when it is not one.
    int validSequenceLength (const juce::uint8* data, int available)
    {
        const auto lead = data[0];
        int length = 0;
        juce::uint32 codePoint = 0;

        if (lead < 0x80)                 return 1;
        else if ((lead & 0xE0) == 0xC0)  { length = 2; codePoint = lead & 0x1Fu; }
        else if ((lead & 0xF0) == 0xE0)  { length = 3; codePoint = lead & 0x0Fu; }
        else if ((lead & 0xF8) == 0xF0)  { length = 4; codePoint = lead & 0x07u; }
        else                             return 0;

        if (length > available)
            return 0;

        for (int i = 1; i < length; ++i)
        {
            if ((data[i] & 0xC0) != 0x80)
                return 0;
            codePoint = (codePoint << 6) | (data[i] & 0x3Fu);
        }

        static constexpr juce::uint32 smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return 0;

        return length;
    }
}

juce::String MessageDispatcher::decodePayload (const juce::uint8* data, int size)
{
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
            text += juce::String::charToString (static_cast<juce::juce_wchar> (0xFFFD));
            ++i;
        }
    }

    return text;
}

MessageDispatcher::ControlKind MessageDispatcher::controlKind (const juce::MidiMessage& message) noexcept
{
    if (! message.isSysEx() || message.getSysExDataSize() < headerBytes)
        return ControlKind::other;

    const auto* data = message.getSysExData();

    for (size_t i = 0; i < makerIdentifier.size(); ++i)
        if (data[i] != makerIdentifier[i])
            return ControlKind::other;

    if (data[3] == 0x7F && data[4] == 0x00) return ControlKind::logLine;
    if (data[3] == 0x7E && data[4] == 0x02) return ControlKind::changeNotice;
    if (data[3] == 0x7E && data[4] == 0x03) return ControlKind::snapshotNotice;
    if (data[3] == 0x7E && data[4] == 0x04) return ControlKind::bankNotice;
    return ControlKind::other;
}

std::optional<int> MessageDispatcher::noticedBank (const juce::uint8* payload, int payloadSize) noexcept
{
    if (payload == nullptr || payloadSize < 1 || payload[0] >= 12)
        return std::nullopt;

    return (int) payload[0];
}

void MessageDispatcher::dispatch (Midi& midi,
                                  DeviceMessageHandler& handler,
                                  const juce::MidiMessage& message,
                                  const juce::String& portLabel,
                                  bool fromControlPort,
                                  const juce::String& timestamp)
{
    if (! fromControlPort)
    {
        handler.addMidiRow (timestamp + " " + portLabel + "," + describeMidiMessage (message));
        return;
    }

    if (! message.isSysEx() || message.getSysExDataSize() < headerBytes)
        return;

    const auto* data = message.getSysExData();

    for (size_t i = 0; i < makerIdentifier.size(); ++i)
        if (data[i] != makerIdentifier[i])
            return;

    const auto command = data[3];
    const auto subCommand = data[4];
    const auto* payload = data + headerBytes;
    const auto payloadSize = message.getSysExDataSize() - headerBytes;
    const auto text = [&] { return decodePayload (payload, payloadSize); };

    if (command == 0x01)
    {
        switch (subCommand)
        {
            case 0x00: handler.applyPresetDocument (text()); break;
            // The next re-read, if one waits, goes before the answer is applied,
            // which may take a while (or ask the user).
            case 0x01: midi.rereadAnswered (ChangeNoticeRereads::preset);       handler.applyPresetDocument (text()); break;
            case 0x05: midi.rereadAnswered (ChangeNoticeRereads::snapshotList); handler.applySnapshotList (text()); break;
            case 0x7E: midi.rereadAnswered (ChangeNoticeRereads::memory);       handler.applyMemoryReport (text()); break;
            case 0x7F: handler.applyDeviceInfo (text()); break;
            default:   break;
        }
    }
    else if (command == 0x7E)
    {
        switch (subCommand)
        {
            case 0x00: midi.sendActionMessage ("Nack"); break;
            case 0x01: midi.sendActionMessage ("Ack"); break;
            case 0x02:
                midi.changeNoticed (ChangeNoticeRereads::memory);
                midi.changeNoticed (ChangeNoticeRereads::preset);
                midi.changeNoticed (ChangeNoticeRereads::snapshotList);
                break;
            case 0x03: midi.changeNoticed (ChangeNoticeRereads::snapshotList); break;
            case 0x04:
                if (const auto bank = noticedBank (payload, payloadSize))
                    handler.applyBankChange (*bank);
                break;
            default: break;
        }
    }
    else if (command == 0x7F && subCommand == 0x00)
    {
        handler.addLogLines (0, juce::StringArray (timestamp + " " + text()));
    }
}
