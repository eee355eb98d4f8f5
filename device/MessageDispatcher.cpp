/*
 * Maps decoded control-port messages to where they go. controlKind runs on the input thread and
 * sorts out only the types that Midi handles there itself. dispatch runs on the message thread.
 * For each answer it settles the AnswerQueue by the message's frame tag, clears the matching
 * change-notice reread, and then hands the payload to the handler.
 */
#include "device/MessageDispatcher.h"
#include "device/Midi.h"
#include "protocol/ProtocolEvent.h"

MessageDispatcher::ControlKind MessageDispatcher::controlKind (const juce::MidiMessage& message) noexcept
{
    const auto type = ProtocolEvent::typeOf (message);
    // A type that cannot be read takes the whole-message path, where dispatch decodes it again and
    // drops it.
    if (! type)
        return ControlKind::other;

    switch (*type)
    {
        case ProtocolEvent::Type::logLine:        return ControlKind::logLine;
        case ProtocolEvent::Type::changeNotice:   return ControlKind::changeNotice;
        case ProtocolEvent::Type::snapshotNotice: return ControlKind::snapshotNotice;
        case ProtocolEvent::Type::bankChange:     return ControlKind::bankNotice;
        default:                                  return ControlKind::other;
    }
}

void MessageDispatcher::dispatch (Midi& midi,
                                  DeviceMessageHandler& handler,
                                  const juce::MidiMessage& message,
                                  const juce::String& timestamp,
                                  AnswerQueue::Tag tag)
{
    const auto event = ProtocolEvent::decode (message);
    // A message that ProtocolEvent cannot decode reaches no one.
    if (! event)
        return;

    using Type = ProtocolEvent::Type;

    switch (event->type)
    {
        // An unasked preset settles nothing and clears no reread: it only replaces the document.
        case Type::presetUnasked: handler.applyPresetDocument (event->text); break;
        // The next re-read, if one waits, goes before the answer is applied,
        // which may take a while (or ask the user).
        // Each also settles the Acks and Nacks that came before it (see AnswerQueue).
        case Type::presetAnswer:
            midi.getAnswers().dataAnswered (AnswerQueue::Data::preset, tag);
            midi.rereadAnswered (ChangeNoticeRereads::preset);
            handler.applyPresetDocument (event->text);
            break;
        case Type::snapshotList:
            midi.getAnswers().dataAnswered (AnswerQueue::Data::snapshotList, tag);
            midi.rereadAnswered (ChangeNoticeRereads::snapshotList);
            handler.applySnapshotList (event->text);
            break;
        case Type::memoryReport:
            midi.getAnswers().dataAnswered (AnswerQueue::Data::memory, tag);
            midi.rereadAnswered (ChangeNoticeRereads::memory);
            handler.applyMemoryReport (event->text);
            break;
        // Device info has no change-notice reread, so only the AnswerQueue hears of it.
        case Type::deviceInfo:
            midi.getAnswers().dataAnswered (AnswerQueue::Data::deviceInfo, tag);
            handler.applyDeviceInfo (event->text);
            break;
        // To the request waiting for it; a stray answer reaches no one.
        case Type::nack: midi.getAnswers().answered (false, tag); break;
        case Type::ack:  midi.getAnswers().answered (true, tag); break;
        // Midi's input path marks change notices itself without dispatching them; here a general
        // notice marks all three kinds directly on the message thread.
        case Type::changeNotice:
            midi.changeNoticed (ChangeNoticeRereads::memory);
            midi.changeNoticed (ChangeNoticeRereads::preset);
            midi.changeNoticed (ChangeNoticeRereads::snapshotList);
            break;
        case Type::snapshotNotice: midi.changeNoticed (ChangeNoticeRereads::snapshotList); break;
        case Type::bankChange:     handler.applyBankChange (event->bank); break;
        // A log line that arrives here is stamped with the dispatch time and reports no drops,
        // unlike the batched rows from LogLineDelivery.
        case Type::logLine:        handler.addLogLines (0, juce::StringArray (timestamp + " " + event->text)); break;
    }
}
