/*
 * Turns one decoded request frame into the timed answers the controller sends back, acting on the
 * controller's state and asking the fault plan about each answer. handle() dispatches on command
 * and sub-command packed into one key. The nested Answers collects frames, and each answer goes
 * through one path that can delay, drop or double it. lastAnswerDue persists across calls, so no
 * answer is due before an earlier request's.
 */
#include "emulator/VirtualRequestHandler.h"

#include "device/SafeJson.h"
#include "emulator/VirtualControllerState.h"
#include "protocol/ProtocolFrame.h"

#include <algorithm>

namespace
{
    // Clearly not JSON: the parser wants '{' or '[' first.
    const char* const nonJsonAnswer = "busy <try again later>";
} // namespace

// What one request sends back, built with the plan's maker and faults.
struct VirtualRequestHandler::Answers
{
    ControllerFaultPlan& faults;
    Clock::time_point& lastAnswerDue;
    std::vector<Send> sends;

    juce::MidiMessage frame (std::uint8_t command, std::uint8_t subCommand, const juce::String& text = {}) const
    {
        return ProtocolFrame::build (faults.maker(), command, subCommand, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    void answer (ControllerFaultPlan::AnsweredBy kind, const juce::MidiMessage& message, Clock::time_point due)
    {
        using Fault = ControllerFaultPlan::AnswerFault;
        const auto fault = faults.takeAnswerFault (kind);

        // Clamped to the last answer's time, which is stored even for a dropped answer; if the
        // last was due at 300 ms and this one at 120 ms, this one becomes due at 300 ms.
        due = std::max (due, lastAnswerDue);
        if (fault == Fault::late)
            due += std::chrono::milliseconds (ControllerFaultPlan::lateAnswerMs);
        lastAnswerDue = due;

        if (fault == Fault::drop)
            return;

        sends.push_back ({ message, due });
        if (fault == Fault::twice)
            sends.push_back ({ message, due });
    }

    void acknowledge (bool accepted, Clock::time_point due)
    {
        answer (ControllerFaultPlan::AnsweredBy::acknowledgement,
                frame (Command::status, accepted ? Status::accepted : Status::rejected), due);
    }

    void document (std::uint8_t kind, const juce::String& json, Clock::time_point due)
    {
        // With answerNonJson set, every document answer carries the fixed non-JSON text in the
        // same data frame.
        answer (ControllerFaultPlan::AnsweredBy::document,
                frame (Command::data, kind, faults.answerNonJson ? juce::String (nonJsonAnswer) : json), due);
    }
};

VirtualRequestHandler::VirtualRequestHandler (VirtualControllerState& stateToUse) : state (stateToUse) {}

std::vector<VirtualRequestHandler::Send> VirtualRequestHandler::handle (const ProtocolFrame& request, ControllerFaultPlan& faults,
                                                                        Clock::time_point now)
{
    using Upload = ControllerFaultPlan::UploadHandling;

    Answers answers { faults, lastAnswerDue, {} };
    const auto due = now + std::chrono::milliseconds (faults.answerDelayMs);
    const auto* payload = static_cast<const std::uint8_t*> (request.payload.getData());
    const auto payloadSize = request.payload.getSize();

    // Command in the high byte, sub-command in the low, so each case matches one exact pair;
    // command 0x02 with sub-command 0x05 gives key 0x0205.
    switch ((request.command << 8) | request.subCommand)
    {
        case (Command::request << 8) | Kind::deviceInfo:
        case (Command::request << 8) | Kind::memory:
        case (Command::request << 8) | Kind::preset:
        case (Command::request << 8) | Kind::snapshotList:
            // The sub-command picks the document and goes back as the answer's sub-command.
            answers.document (request.subCommand, documentAbout (request.subCommand), due);
            break;

        case (Command::data << 8) | Kind::preset:
        {
            // With either handling, an uploaded preset gets no answer at all, neither log nor
            // acknowledgement.
            if (faults.uploadHandling == Upload::ignoreAll || faults.uploadHandling == Upload::stopReading)
                break;

            const auto uploadDue = due + std::chrono::milliseconds (faults.uploadAnswerDelayMs);
            // Only takeObjects lets the state take the preset; any other handling, or nullopt from
            // the state, means no log lines and a rejection.
            const auto logged = faults.uploadHandling == Upload::takeObjects ? state.takeUploadedPreset (request.getPayloadText())
                                                                             : std::nullopt;

            // The firmware's log of what it took goes out before its acknowledgement.
            for (const auto& line : logged.value_or (juce::StringArray()))
                answers.sends.push_back ({ answers.frame (Command::system, SystemCommand::log, line), uploadDue });

            // Log lines were pushed straight into sends, bypassing faults and lastAnswerDue; only
            // this acknowledgement goes through them, at the upload's extra delay.
            answers.acknowledge (logged.has_value(), uploadDue);
            break;
        }

        case (Command::update << 8) | Kind::snapshot:
        {
            // Bank and slot come from the two bytes; the JSON after them gives name and colour.
            bool stored = false;

            // A short payload, a refused position, unparsable JSON or a non-object all reject;
            // e.g. 03 07 {"name":"A"} asks the state for name A with an empty colour at bank 3,
            // slot 7.
            if (payloadSize >= 2 && ! faults.refusesSnapshotChange ({ { payload[0], payload[1] } }))
            {
                juce::var parsed;
                const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (payload + 2), (int) payloadSize - 2);

                if (SafeJson::parse (text, parsed).wasOk() && parsed.getDynamicObject() != nullptr)
                    stored = state.setSnapshot (payload[0], payload[1],
                                                { parsed.getProperty ("name", {}).toString(),
                                                  parsed.getProperty ("color", {}).toString() });
            }

            answers.acknowledge (stored, due);
            break;
        }

        case (Command::remove << 8) | Kind::snapshot:
            // The && chain stops at the first failure, so a short payload is never indexed and a
            // refused change never reaches the state.
            answers.acknowledge (payloadSize >= 2 && ! faults.refusesSnapshotChange ({ { payload[0], payload[1] } })
                                     && state.changeSnapshots ([&] (auto& store) { return store.remove (payload[0], payload[1]); }),
                                 due);
            break;

        case (Command::move << 8) | Kind::snapshot:
            answers.acknowledge (payloadSize >= 4
                                     && ! faults.refusesSnapshotChange ({ { payload[0], payload[1] }, { payload[2], payload[3] } })
                                     && state.changeSnapshots ([&] (auto& store)
                                                               { return store.move (payload[0], payload[1], payload[2], payload[3]); }),
                                 due);
            break;

        case (Command::status << 8) | Status::bank:
            answers.acknowledge (payloadSize >= 1 && state.setSelectedBank (payload[0]), due);
            break;

        default:
            break; // unknown requests go unanswered, as on the device
    }

    return std::move (answers.sends);
}

juce::String VirtualRequestHandler::documentAbout (std::uint8_t kind) const
{
    // Any kind other than the first three gets the snapshot list; from handle() that is only
    // snapshotList.
    switch (kind)
    {
        case Kind::deviceInfo: return state.deviceInfoJson();
        case Kind::memory:     return state.memoryJson();
        case Kind::preset:     return state.getPresetDocument();
        default:               return state.snapshotListJson();
    }
}
