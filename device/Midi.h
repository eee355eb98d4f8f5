#pragma once

#include "device/AnswerQueue.h"
#include "device/BackgroundSend.h"
#include "device/ChangeNoticeRereads.h"
#include "device/ControlFrameDelivery.h"
#include "device/DeviceMessageHandler.h"
#include "device/LogLineDelivery.h"
#include "device/MidiPortSystem.h"
#include "device/MusicalBatchDelivery.h"
#include "device/OutputSender.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// The link to the controller's three inputs and three outputs: finds them by
// name, owns them, hands every incoming message to the message thread and sends
// SysEx requests on the control output. Hands the device's Ack and Nack to the
// request waiting for each (see AnswerQueue).
//
// Answers, documents and acknowledgements from the control port reach the
// message thread one by one, in order, and are never dropped. Everything that a
// controller may send without limit travels bounded: musical messages and log
// lines are buffered with their arrival time and handed over in batches (the
// oldest dropped and counted when the window falls behind), change notices
// only mark what to read again (ChangeNoticeRereads), and of the bank notices
// that arrive before the message thread gets to them only the newest counts.
class Midi : public MidiInputPortCallback,
             private MidiPortSystem::Listener,
             private juce::AsyncUpdater
{
public:
    static constexpr int controlPortIndex = 2;

    // Message thread. The handler receives what the device sends and must outlive
    // the link; messages still on their way when the link goes are dropped.
    Midi (DeviceMessageHandler& handler, MidiPortSystem& ports);
    ~Midi() override;

    // The controller's ports as the system lists them: every input and output
    // whose name is one of its three, in the order listed.
    struct ControllerPorts
    {
        juce::Array<MidiPortInfo> inputs, outputs;

        bool isEmpty() const noexcept { return inputs.isEmpty() && outputs.isEmpty(); }
        bool operator== (const ControllerPorts& other) const { return inputs == other.inputs && outputs == other.outputs; }
        bool operator!= (const ControllerPorts& other) const { return ! operator== (other); }
    };

    // Message thread: the controller's ports listed now. Other devices' ports
    // are not in it, so they never make the link change.
    ControllerPorts listControllerPorts();

    // Message thread: the controller's ports as they were listed when the link
    // opened them; empty while it is closed.
    const ControllerPorts& getOpenedPorts() const noexcept { return openedPorts; }

    // Message thread. False when not all three open; then
    // wasPortHeldElsewhere() says whether another program held the one that failed.
    bool openInputs();
    bool openOutputs();
    bool wasPortHeldElsewhere() const noexcept { return portHeldElsewhere; }
    void closePorts();

    // Message thread: closes every port and opens the controller's again; false
    // when they do not all open. A send stuck in an old output holds up nothing
    // sent afterwards.
    bool reopenPorts();

    // 0, 1 or 2 for a port of the controller; nothing for any other device.
    static std::optional<int> matchPortName (const juce::String& deviceName, bool isInput);

    // MIDI input thread.
    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override;
    // MIDI input thread: the dropped message becomes a line of the device's log, with the count so far.
    void handleOversizedSysEx (MidiInputPort* source, size_t bytes) override;

    // Any thread: messages dropped for being longer than an input takes.
    juce::uint64 getOversizedMessagesDropped() const noexcept { return oversizedDropped.load(); }

    // Message thread: a device of the port system has gone (see
    // MidiPortSystem::Listener); the lists no longer show its ports.
    std::function<void()> onDeviceGone;

    // How the texts of sendSysExWithText travel. The Linux ALSA sequencer ends a
    // SysEx message at any byte of 0x80 or more, so there every non-ASCII
    // character goes as a JSON escape; all texts sent are JSON, so their meaning
    // stays the same. Windows' MIDI service carries the raw UTF-8 bytes.
    enum class TextEncoding { rawUtf8, asciiEscapes };
   #if JUCE_LINUX
    static constexpr TextEncoding platformTextEncoding = TextEncoding::asciiEscapes;
   #else
    static constexpr TextEncoding platformTextEncoding = TextEncoding::rawUtf8;
   #endif
    void setTextEncoding (TextEncoding encoding) noexcept { textEncoding = encoding; }
    TextEncoding getTextEncoding() const noexcept         { return textEncoding; }

    // Any thread: the bytes a text of sendSysExWithText or an upload takes on the wire.
    size_t bytesOnTheWire (const juce::String& text) const;

    // Frame and send on the control output, if it is open; the body is emptied either way.
    // Message thread or a worker; never waits for another thread's send.
    void sendSysEx (juce::Array<juce::uint8>& body);
    void sendSysExWithText (juce::Array<juce::uint8>& body, const juce::String& text);

    // Upload request (01 01): a preset document's text unchanged in one message.
    // Message thread or the upload worker.
    void uploadPresetText (const juce::String& text);

    // The same upload sent on a thread of its own (see BackgroundSend), after
    // the marker the AnswerQueue may need; message thread. Nothing when the
    // control output is not open.
    std::shared_ptr<const BackgroundSend> uploadPresetTextInBackground (const juce::String& text);
    // Data requests (02 k); message thread, as the AnswerQueue follows them.
    void requestPreset();
    void requestSnapshotList();
    void requestMemoryInfo();
    void requestDeviceInfo();
    // Requests answered by Ack or Nack; message thread. True when handed to the
    // open control output: only then may the caller expect their answer.
    bool updateSnapshot (int bank, int slot, const juce::String& text);
    bool removeSnapshot (int bank, int slot);
    bool moveSnapshot (int fromBank, int fromSlot, int toBank, int toSlot);
    bool selectSnapshotBank (int bank);
    void requestUpdateMode();

    juce::uint32 getCreationTime() const noexcept { return creationTime; }

    // Any thread: true until the link starts going; a message posted for it
    // keeps a copy and checks it on the message thread.
    std::shared_ptr<const std::atomic<bool>> getLifetime() const noexcept { return alive; }

    // Message thread: the requests that wait for the device's Ack or Nack. Who
    // sends one of those (upload, snapshot change, bank selection) enters it
    // here right after a send that was made; the data requests enter it as they
    // leave. Closing the ports or replacing the control output ends every wait.
    AnswerQueue& getAnswers() noexcept { return answers; }

    // Any thread: messages that arrived on the musical ports, and those dropped.
    MusicalTrafficCounts getMusicalCounts() const noexcept { return musicalMessages.getCounts(); }

    // Message thread: hands the buffered musical messages over now.
    void deliverMusicalMessages() { musicalMessages.deliverNow(); }

    // Any thread: log lines that arrived, and those dropped before the window took them.
    juce::uint64 getLogLinesArrived() const noexcept { return logLines.getArrived(); }
    juce::uint64 getLogLinesDropped() const noexcept { return logLines.getDropped(); }
    // Message thread: hands the buffered log lines over now.
    void deliverLogLines() { logLines.deliverNow(); }

    // Any thread: control frames recorded for the control monitor, and those
    // dropped before the window took them.
    juce::uint64 getControlFramesRecorded() const noexcept { return controlFrames.getRecorded(); }
    juce::uint64 getControlFramesDropped() const noexcept  { return controlFrames.getDropped(); }
    // Message thread: hands the recorded control frames over now.
    void deliverControlFrames() { controlFrames.deliverNow(); }

    // Message thread: a change notice for this kind, and an answer of this kind
    // (see ChangeNoticeRereads); the poll looks for answers that never came.
    void changeNoticed (ChangeNoticeRereads::Kind kind) { rereads.noticed (kind); }
    void rereadAnswered (ChangeNoticeRereads::Kind kind) { rereads.answered (kind); }
    void checkOverdueRereads() { rereads.checkOverdue(); }
    const ChangeNoticeRereads& getRereads() const noexcept { return rereads; }
    bool isControlOutputOpen() const;

    // Any thread: how far the control output has got with what it was given,
    // for an output that sends after sendSysEx has returned (both 0 otherwise,
    // and while it is closed), and a stop for the SysEx messages given to it
    // between two of its `queued` values (see MidiOutputPort::stopSysEx).
    MidiOutputPort::Progress getControlOutputProgress() const;
    void stopControlSysEx (juce::int64 from, juce::int64 to);

    // Milliseconds from the link's creation to now, as the rows show them.
    juce::String timestampText() const;
    static juce::String timestampText (juce::uint32 creation, juce::uint32 now);

private:
    juce::String onTheWire (const juce::String& text) const;
    AnswerQueue::Tag recordSent (const juce::MidiMessage& message);
    AnswerQueue::Tag send (const juce::MidiMessage& message);
    bool sendPaired (const juce::MidiMessage& message);
    void sendDataRequest (AnswerQueue::Data kind, const juce::MidiMessage& message);
    void endWaits();
    static juce::MidiMessage frame (const juce::Array<juce::uint8>& body, const juce::String* text);
    std::shared_ptr<OutputSender> controlOutput() const;
    void closeOutput (size_t index);
    void handleAsyncUpdate() override;
    void midiDeviceGone() override;
    void sendReread (ChangeNoticeRereads::Kind kind);
    void deliverLogBatch (LogLineBuffer::Taken& taken);

    const juce::uint32 creationTime;
    // Cleared on the message thread when the link goes; every posted message
    // holds a copy and is dropped once it is false.
    const std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    DeviceMessageHandler& handler;
    MidiPortSystem& ports;
    ControllerPorts openedPorts;
    bool portHeldElsewhere = false;

    std::atomic<TextEncoding> textEncoding { platformTextEncoding };

    // Shared with a send under way, so closing never waits for one.
    std::array<std::shared_ptr<OutputSender>, 3> outputs;
    std::array<std::unique_ptr<MidiInputPort>, 3> inputs;

    // The input thread compares sources with these, never with the slots themselves,
    // which the message thread replaces.
    std::array<std::atomic<MidiInputPort*>, 3> inputSources {};

    // Sends may come from the upload worker while the poll replaces or closes the
    // control output. Held only to read or replace that slot, never while sending.
    mutable std::mutex controlOutputLock;

    MusicalBatchDelivery musicalMessages;
    LogLineDelivery logLines;
    // Every frame on the control port, both ways, with the queue's pairing.
    ControlFrameDelivery controlFrames;
    ChangeNoticeRereads rereads;
    AnswerQueue answers;
    std::atomic<unsigned> noticedKinds { 0 }; // one bit per ChangeNoticeRereads::Kind, set on the input thread
    static constexpr int noBank = -1;
    std::atomic<int> noticedBank { noBank };  // the newest bank notice not yet shown, set on the input thread
    std::atomic<juce::uint64> oversizedDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Midi)
};
