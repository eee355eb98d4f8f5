/*
 * Owns the controller's three ports, matched by name into two musical slots and one control slot,
 * and routes what they carry. On the input thread, musical messages, log lines and notices take
 * bounded or marked paths, and every control frame is recorded. Other control messages cross whole
 * to the message thread for MessageDispatcher. Each send takes the control OutputSender under
 * controlOutputLock, records the frame, and may register it with the AnswerQueue. Closing or
 * replacing the control output ends every wait.
 */
#include "device/Midi.h"
#include "device/IncomingMessageCallback.h"
#include "device/MessageDispatcher.h"
#include "device/MidiStreamParser.h"
#include "protocol/ProtocolEvent.h"
#include "protocol/ProtocolFrame.h"
#include "protocol/ProtocolRequests.h"
#include "protocol/escapeNonAscii.h"

namespace
{
    const juce::String controllerName { "quorvel controller" };

    // Also true for an empty text, so a name that is exactly controllerName counts as port 1.
    bool isBlankAfterTrimming (const juce::String& text)
    {
        // Only space and the control characters 9 to 13 count as white space here.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (c != ' ' && ! (c >= 9 && c <= 13))
                return false;
        }
        return true;
    }

    // Labels for the slots matchPortName returns, in the same order; slot 2 is the one the
    // control-port patterns give.
    const char* const portLabels[] = { "1", "2", "CTRL" };
}

Midi::Midi (DeviceMessageHandler& messageHandler, MidiPortSystem& portSystem)
    : creationTime (juce::Time::getMillisecondCounter()),
      handler (messageHandler),
      ports (portSystem),
      musicalMessages ([this] (const MusicalMessageBatch& batch) { handler.addMidiBatch (batch); }),
      logLines ([this] (LogLineBuffer::Taken& taken) { deliverLogBatch (taken); }),
      controlFrames ([this] (ControlFrameRecorder::Taken& taken) { handler.addControlFrames (taken); }),
      rereads ([this] (ChangeNoticeRereads::Kind kind) { sendReread (kind); })
{
    ports.addListener (this);
    // A memory marker goes out as a memory request; a marker of any other kind goes out as a
    // device-info request.
    answers.sendMarker = [this] (AnswerQueue::Data kind)
    {
        if (kind == AnswerQueue::Data::memory)
            requestMemoryInfo();
        else
            requestDeviceInfo();
    };
    // Each settlement goes into the frame recorder, after the frames it names.
    answers.onSettlement = [this] (const AnswerQueue::Settlement& settlement) { controlFrames.settled (settlement); };
}

Midi::~Midi()
{
    ports.removeListener (this);
    // The flag drops before the ports close, so an IncomingMessageCallback still queued finds the
    // link gone and does nothing.
    alive->store (false);
    closePorts();
    // Cancelled after the inputs have stopped, so no notice can trigger a new update afterwards.
    cancelPendingUpdate();
}

void Midi::deliverLogBatch (LogLineBuffer::Taken& taken)
{
    juce::StringArray rows;
    rows.ensureStorageAllocated ((int) taken.lines.size());

    // timestampText(0, elapsedMs) gives elapsedMs itself: a line that arrived 1500 ms after
    // creation becomes the row "1500 <text>".
    for (const auto& line : taken.lines)
        rows.add (timestampText (0, line.elapsedMs) + " "
                  + ProtocolFrame::decodeText (reinterpret_cast<const juce::uint8*> (line.text.data()), (int) line.text.size()));

    handler.addLogLines (taken.dropped, rows);
}

void Midi::handleAsyncUpdate()
{
    // Each value is taken and reset in one step, so a notice that arrives during this call sets
    // fresh bits and triggers another update instead of being lost.
    const auto kinds = noticedKinds.exchange (0);
    const auto bank = noticedBank.exchange (noBank);

    // A bank notice says which bank the controller shows now: an older one
    // that was not shown yet no longer matters.
    if (bank != noBank)
        handler.applyBankChange (bank);

    // Bit n stands for ChangeNoticeRereads kind n. A change notice sets the memory, preset and
    // snapshotList bits, and each kind reaches rereads once, however many notices came.
    for (int kind = 0; kind < ChangeNoticeRereads::numKinds; ++kind)
        if ((kinds & (1u << kind)) != 0)
            rereads.noticed ((ChangeNoticeRereads::Kind) kind);
}

void Midi::midiDeviceGone()
{
    // onDeviceGone is optional; without it a vanished device is not reported from here.
    if (onDeviceGone != nullptr)
        onDeviceGone();
}

void Midi::sendReread (ChangeNoticeRereads::Kind kind)
{
    switch (kind)
    {
        case ChangeNoticeRereads::memory:       requestMemoryInfo(); break;
        case ChangeNoticeRereads::preset:       requestPreset(); break;
        case ChangeNoticeRereads::snapshotList: requestSnapshotList(); break;
        // numKinds only counts the kinds and requests nothing.
        case ChangeNoticeRereads::numKinds:     break;
    }
}

// Case is ignored throughout. The control patterns are tried first, then port 2, then port 1. For
// example, a rest of " midi 2" gives 1, and a rest of "  " gives 0.
std::optional<int> Midi::matchPortName (const juce::String& deviceName, bool isInput)
{
    if (! deviceName.matchesWildcard ("*" + controllerName + "*", true))
        return std::nullopt;

    // The patterns apply only to what surrounds the controller's name.
    const auto rest = deviceName.replace (controllerName, {}, true);
    const auto matches = [&rest] (const char* pattern) { return rest.matchesWildcard (pattern, true); };

    if (matches ("*ctrl*") || matches ("*port 3*") || matches (isInput ? "*midiin3*" : "*midiout3*") || matches ("*midi 3*"))
        return 2;

    if (matches ("*port 2*") || matches (isInput ? "*midiin2*" : "*midiout2*") || matches ("*midi 2*"))
        return 1;

    if (matches ("*port 1*") || isBlankAfterTrimming (rest) || matches ("*midi 1*"))
        return 0;

    return std::nullopt;
}

Midi::ControllerPorts Midi::listControllerPorts()
{
    ControllerPorts found;

    for (const auto& device : ports.getInputs())
        if (matchPortName (device.name, true))
            found.inputs.add (device);

    for (const auto& device : ports.getOutputs())
        if (matchPortName (device.name, false))
            found.outputs.add (device);

    return found;
}

bool Midi::openInputs()
{
    const auto devices = ports.getInputs();
    // openedPorts lists every matched device that was tried, including one that failed to open.
    openedPorts.inputs.clear();
    portHeldElsewhere = false;
    int opened = 0;

    for (const auto& device : devices)
    {
        const auto index = matchPortName (device.name, true);
        if (! index)
            continue;

        openedPorts.inputs.add (device);
        const auto i = static_cast<size_t> (*index);

        // The old input in this slot goes first: a device that takes one user at
        // a time (a rawmidi port) would refuse the new one while it is open. What
        // it delivers until it has stopped is still taken; its slot is cleared
        // before a new port could reuse its address.
        inputs[i].reset();
        inputSources[i] = nullptr;

        auto port = ports.openInput (device.identifier, *this);
        auto* const newPort = port.get();
        // The source is published before the port starts, so its first callback already finds its
        // slot; a later device matching the same slot replaces the earlier port.
        inputSources[i] = newPort;
        inputs[i] = std::move (port);

        if (newPort == nullptr)
        {
            portHeldElsewhere = ports.isHeldByAnotherProgram (device.identifier, true);
            // The first port that fails stops the loop, and the result records whether another
            // program holds it.
            break;
        }

        newPort->start();
        ++opened;
    }

    return opened == 3;
}

bool Midi::openOutputs()
{
    const auto devices = ports.getOutputs();
    openedPorts.outputs.clear();
        int opened = 0;

    for (const auto& device : devices)
    {
        const auto index = matchPortName (device.name, false);
        if (! index)
            continue;

        openedPorts.outputs.add (device);
        const auto i = static_cast<size_t> (*index);

        // The old output in this slot goes before the new one opens, as with the inputs.
        // It closes here, outside the lock, or once a send still using it is done.
        closeOutput (i);

        auto port = ports.openOutput (device.identifier);
        const bool ok = port != nullptr;
        // The OutputSender owns the port; a failed open stores nullptr, which leaves the slot
        // empty.
        auto sender = ok ? std::make_shared<OutputSender> (std::move (port)) : nullptr;

        {
            // Only the control slot is guarded, because controlOutput reads it under the same
            // lock.
            std::unique_lock<std::mutex> lock (controlOutputLock, std::defer_lock);
            if (i == controlPortIndex)
                lock.lock();

            outputs[i] = std::move (sender);
        }

        // A new control output: nothing asked on the old one will be answered.
        if (i == controlPortIndex)
            endWaits();

        if (! ok)
        {
            // Keeps a flag already set by the inputs: a port held in either direction is reported.
            portHeldElsewhere = portHeldElsewhere || ports.isHeldByAnotherProgram (device.identifier, false);
            break;
        }

        ++opened;
    }

    return opened == 3;
}

void Midi::closePorts()
{
    openedPorts = {};
    portHeldElsewhere = false;

    for (size_t i = 0; i < 3; ++i)
    {
        closeOutput (i);

        if (inputs[i] != nullptr)
        {
            // The input stops before its source is cleared and is destroyed only after that, so
            // what it delivers while stopping still finds its slot.
            inputs[i]->stop();
            inputSources[i] = nullptr;
            inputs[i].reset();
        }
    }

    endWaits();
}

void Midi::endWaits()
{
    // Nothing asked before now will be answered. After the ports have gone, so
    // that what the waiters send on hearing it goes nowhere and waits for nothing.
    rereads.reset();
    answers.connectionLost();
}

void Midi::closeOutput (size_t i)
{
    std::shared_ptr<OutputSender> closing;

    {
        std::unique_lock<std::mutex> lock (controlOutputLock, std::defer_lock);
        if (i == controlPortIndex)
            lock.lock();

        // Swapping empties the slot under the lock, while the sender lives on in closing or in any
        // send still holding it.
        std::swap (outputs[i], closing);
    }

    // Outside the lock: closing may wait for the port's own thread.
    closing.reset();
}

bool Midi::reopenPorts()
{
    closePorts();
    const bool inputsOpen = openInputs();
    // Both directions are always attempted; the result is true only when all three inputs and all
    // three outputs opened.
    return openOutputs() && inputsOpen;
}

void Midi::handleOversizedSysEx (MidiInputPort* source, size_t bytes)
{
    // A source in no slot, such as a port already closed or replaced, is ignored.
    if (source == nullptr)
        return;

    for (size_t i = 0; i < 3; ++i)
    {
        if (inputSources[i].load() != source)
            continue;

        // The count covers the link's whole life and is shown in each line it writes.
        const auto count = ++oversizedDropped;
        const auto elapsed = static_cast<juce::uint32> (juce::Time::getMillisecondCounter() - creationTime);
        const auto line = "Quorvelium dropped a message of " + juce::String ((juce::int64) bytes) + " bytes from "
                          + "port " + portLabels[i] + ": longer than the " + juce::String ((int) (MidiStreamParser::maxSysExBytes >> 20))
                          + " MiB a message may have (" + juce::String ((juce::int64) count) + " so far).";
        logLines.push (elapsed, reinterpret_cast<const juce::uint8*> (line.toRawUTF8()), (int) line.getNumBytesAsUTF8());
        return;
    }
}

void Midi::handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message)
{
    // Input thread. A message from a port that is no longer in any slot is dropped.
    if (source == nullptr)
        return;

    for (size_t i = 0; i < 3; ++i)
    {
        if (inputSources[i].load() == source)
        {
            // The unsigned subtraction stays right across the millisecond counter's wrap.
            const auto elapsed = static_cast<juce::uint32> (juce::Time::getMillisecondCounter() - creationTime);

            if (i != controlPortIndex)
            {
                musicalMessages.push ((int) i, elapsed, message.getRawData(), message.getRawDataSize());
                return;
            }

            // Every control frame is recorded before it is sorted, so its tag exists before any
            // answer it carries reaches the AnswerQueue.
            const auto tag = controlFrames.record (true, elapsed, message.getRawData(), (size_t) message.getRawDataSize());

            switch (MessageDispatcher::controlKind (message))
            {
                case MessageDispatcher::ControlKind::logLine:
                    // getSysExData already leaves out 0xF0, and the protocol header is skipped
                    // too, so only the line's text is pushed.
                    logLines.push (elapsed, message.getSysExData() + protocolHeaderBytes,
                                   message.getSysExDataSize() - protocolHeaderBytes);
                    break;

                // Only marked: any number of notices make one wake-up until the message thread reads them.
                case MessageDispatcher::ControlKind::changeNotice:
                    noticedKinds.fetch_or ((1u << ChangeNoticeRereads::memory) | (1u << ChangeNoticeRereads::preset)
                                           | (1u << ChangeNoticeRereads::snapshotList));
                    triggerAsyncUpdate();
                    break;

                case MessageDispatcher::ControlKind::snapshotNotice:
                    noticedKinds.fetch_or (1u << ChangeNoticeRereads::snapshotList);
                    triggerAsyncUpdate();
                    break;

                case MessageDispatcher::ControlKind::bankNotice:
                    // Without a valid bank it is dropped here.
                    if (const auto event = ProtocolEvent::decode (message))
                    {
                        // Only the latest bank is kept until handleAsyncUpdate applies it.
                        noticedBank.store (event->bank);
                        triggerAsyncUpdate();
                    }
                    break;

                case MessageDispatcher::ControlKind::other:
                    (new IncomingMessageCallback (*this, handler, message, tag))->post();
                    break;
            }

            return;
        }
    }
}

bool Midi::isControlOutputOpen() const
{
    return controlOutput() != nullptr;
}

MidiOutputPort::Progress Midi::getControlOutputProgress() const
{
    if (auto output = controlOutput())
        return output->getProgress();
    return {};
}

void Midi::stopControlSysEx (juce::int64 from, juce::int64 to)
{
    if (auto output = controlOutput())
        output->stopSysEx (from, to);
}

std::shared_ptr<OutputSender> Midi::controlOutput() const
{
    std::lock_guard<std::mutex> lock (controlOutputLock);
    // A copy of the shared pointer keeps the sender alive for the caller even if closeOutput
    // empties the slot meanwhile.
    return outputs[controlPortIndex];
}

juce::String Midi::timestampText() const
{
    return timestampText (creationTime, juce::Time::getMillisecondCounter());
}

juce::String Midi::timestampText (juce::uint32 creation, juce::uint32 now)
{
    // The difference is unsigned: with creation 4294967290 and now 10, the counter has wrapped and
    // the result is still 16.
    return juce::String (static_cast<juce::uint32> (now - creation));
}

juce::MidiMessage Midi::frame (const juce::Array<juce::uint8>& body, const juce::String* text)
{
    // Without text, or with empty text, only the body is framed; otherwise the text's UTF-8 bytes
    // follow the body inside one SysEx.
    if (text == nullptr || text->isEmpty())
        return juce::MidiMessage::createSysExMessage (body.getRawDataPointer(), body.size());

    const auto utf8 = text->toRawUTF8();
    const auto textBytes = static_cast<int> (text->getNumBytesAsUTF8());

    juce::Array<juce::uint8> whole;
    whole.ensureStorageAllocated (body.size() + textBytes);
    whole.addArray (body);
    whole.addArray (reinterpret_cast<const juce::uint8*> (utf8), textBytes);
    return juce::MidiMessage::createSysExMessage (whole.getRawDataPointer(), whole.size());
}

void Midi::sendSysEx (juce::Array<juce::uint8>& body)
{
    send (frame (body, nullptr));
    // The caller's array is empty again after each send.
    body.clear();
}

void Midi::sendSysExWithText (juce::Array<juce::uint8>& body, const juce::String& text)
{
    const auto wireText = onTheWire (text);
    send (frame (body, &wireText));
    body.clear();
}

juce::String Midi::onTheWire (const juce::String& text) const
{
    // With asciiEscapes, non-ASCII characters are escaped before they go out; with any other
    // encoding the text goes as it is.
    return textEncoding == TextEncoding::asciiEscapes ? escapeNonAscii (text) : text;
}

size_t Midi::bytesOnTheWire (const juce::String& text) const
{
    // The same conversion as the send, so a size counted here matches what goes out.
    return onTheWire (text).getNumBytesAsUTF8();
}

AnswerQueue::Tag Midi::recordSent (const juce::MidiMessage& message)
{
    const auto elapsed = static_cast<juce::uint32> (juce::Time::getMillisecondCounter() - creationTime);
    return controlFrames.record (false, elapsed, message.getRawData(), (size_t) message.getRawDataSize());
}

AnswerQueue::Tag Midi::send (const juce::MidiMessage& message)
{
    // The port is taken under the lock and used outside it.
    auto port = controlOutput();
    // A return of 0 means nothing was sent; recorded tags start at 1, so 0 never names a frame.
    if (port == nullptr)
        return 0;

    // The frame is recorded before the send, so its tag exists before the controller can answer
    // it.
    const auto tag = recordSent (message);
    port->send (message);
    return tag;
}

bool Midi::sendPaired (const juce::MidiMessage& message)
{
    auto port = controlOutput();
    if (port == nullptr)
        return false;

    answers.beforePairedRequest();
    // The queue is readied and told the frame's tag before the send, so an answer that comes at
    // once already finds its request.
    answers.tagNextPlace (recordSent (message));
    port->send (message);
    return true;
}

void Midi::sendDataRequest (AnswerQueue::Data kind, const juce::MidiMessage& message)
{
    // A zero tag means no control output, and then no answer is awaited.
    if (const auto tag = send (message))
        answers.dataRequested (kind, tag);
}

void Midi::uploadPresetText (const juce::String& text)
{
    // Unlike uploadPresetTextInBackground, this upload is not registered with the AnswerQueue.
    send (ProtocolRequests::uploadPreset (onTheWire (text)));
}

std::shared_ptr<const BackgroundSend> Midi::uploadPresetTextInBackground (const juce::String& text)
{
    auto output = controlOutput();
    // Returns nullptr without a control output. Otherwise the frame is paired here, and
    // BackgroundSend carries on the sending with its own reference to the output.
    if (output == nullptr)
        return nullptr;

    answers.beforePairedRequest();
    auto message = ProtocolRequests::uploadPreset (onTheWire (text));
    answers.tagNextPlace (recordSent (message));
    return BackgroundSend::start (std::move (output), std::move (message));
}

void Midi::requestPreset()       { sendDataRequest (AnswerQueue::Data::preset, ProtocolRequests::requestPreset()); }
void Midi::requestSnapshotList() { sendDataRequest (AnswerQueue::Data::snapshotList, ProtocolRequests::requestSnapshotList()); }
void Midi::requestMemoryInfo()   { sendDataRequest (AnswerQueue::Data::memory, ProtocolRequests::requestMemoryInfo()); }
void Midi::requestDeviceInfo()   { sendDataRequest (AnswerQueue::Data::deviceInfo, ProtocolRequests::requestDeviceInfo()); }

bool Midi::updateSnapshot (int bank, int slot, const juce::String& text)
{
    // The snapshot edits are paired with an Ack or Nack; false means only that no control output
    // was open.
    return sendPaired (ProtocolRequests::updateSnapshot (bank, slot, onTheWire (text)));
}

bool Midi::removeSnapshot (int bank, int slot)
{
    return sendPaired (ProtocolRequests::removeSnapshot (bank, slot));
}

bool Midi::moveSnapshot (int fromBank, int fromSlot, int toBank, int toSlot)
{
    return sendPaired (ProtocolRequests::moveSnapshot (fromBank, fromSlot, toBank, toSlot));
}

bool Midi::selectSnapshotBank (int bank)
{
    return sendPaired (ProtocolRequests::selectSnapshotBank (bank));
}

void Midi::requestUpdateMode()
{
    // Sent unpaired: no answer is awaited.
    send (ProtocolRequests::requestUpdateMode());
}
