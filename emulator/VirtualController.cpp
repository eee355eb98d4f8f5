/*
 * Emulates the controller on one worker thread. Messages received on the control port wait in
 * `incoming` under incomingLock; timed sends wait in the `outgoing` multimap, keyed by due time.
 * The traffic generator runs only when neither has work due. The thread holds `lock` except while
 * whileUnlocked runs a handler, a delivery or the traffic generator; it marks itself busy
 * meanwhile, so the waits below see it as not yet handled. Public senders queue under `lock` and
 * wake the thread through the separate wakeLock flag; the thread notifies idleState once on each
 * pass that ends with nothing left to do now.
 */
#include "emulator/VirtualController.h"

#include "protocol/ProtocolFrame.h"
#include "protocol/ProtocolTable.h"

#include <algorithm>

VirtualController::VirtualController()
{
    // Started in the body, so every member, the request handler and traffic included, is built
    // before run first takes `lock`.
    worker = std::thread ([this] { run(); });
}

VirtualController::~VirtualController()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under `lock` because the loop checks it with `lock` held at the top of each pass.
        stopping = true;
    }

    // The thread may be asleep on `wake` until its next due time; the flag ends that wait at once,
    // so join does not wait for it.
    requestWake();
    worker.join();
}

//==============================================================================
void VirtualController::setOutputSink (OutputSink newSink)
{
    const std::lock_guard<std::mutex> guard (sinkLock);
    // deliver calls the sink with sinkLock held, so this swap waits for any call in progress; that
    // is why the old sink is no longer running once this returns.
    sink = std::move (newSink);
}

void VirtualController::setUpdateModeRequestHandler (std::function<void()> handler)
{
    const std::lock_guard<std::mutex> guard (updateModeLock);
    // handleFromApp calls the handler with updateModeLock held, so the swap waits for a running
    // handler.
    updateModeHandler = std::move (handler);
}

void VirtualController::receive (int port, const juce::MidiMessage& message)
{
    // The musical inputs play nothing; only the control port is listened to.
    if (port != controlPort)
        return;

    {
        // receivedControl keeps every control message for inspection until clearReceived;
        // `incoming` is emptied by the thread as it handles them.
        const std::lock_guard<std::mutex> guard (incomingLock);
        receivedControl.add (message);
        incoming.push_back (message);
    }

    requestWake();
}

void VirtualController::receiveBytes (int port, const juce::uint8* data, size_t size)
{
    if (port != controlPort)
        return;

    const std::lock_guard<std::mutex> guard (streamLock);
    streamed = true;
    // The parser calls streamedMessage for each message it completes, still inside streamLock,
    // which then takes incomingLock through receive.
    controlStream.push (data, size);
}

void VirtualController::streamedMessage (const juce::MidiMessage& message)
{
    // Kept so inputEnded can report the size of the last complete SysEx; it is written only from
    // the parser, under streamLock.
    if (message.isSysEx())
        lastStreamedFrameBytes = (size_t) message.getRawDataSize();

    receive (controlPort, message);
}

void VirtualController::inputEnded()
{
    juce::String line;

    {
        const std::lock_guard<std::mutex> guard (streamLock);
        // Nothing streamed since the last end: no line, so a connection fed only through receive
        // is never traced here.
        if (! streamed)
            return;

        const auto open = controlStream.getSysExBytesUnderWay();
        line = open > 0 ? "app>dev end of input: a frame left open after " + juce::String ((juce::int64) open) + " bytes"
                        : "app>dev end of input: every frame closed, the last after " + juce::String ((juce::int64) lastStreamedFrameBytes) + " bytes";
        // Clearing the parser, the flag and the count lets the next connection start with no frame
        // under way.
        controlStream.reset();
        streamed = false;
        lastStreamedFrameBytes = 0;
    }

    // Called after streamLock is released, so a trace handler that feeds more bytes does not block
    // on it.
    if (onTrace)
        onTrace (line);
}

bool VirtualController::isHoldingBack (int port, const juce::MidiMessage& message) const
{
    // Bytes 3 and 4 are read below, so shorter SysEx data is let through.
    if (port != controlPort || ! message.isSysEx() || message.getSysExDataSize() < 5)
        return false;

    // Only uploads are held back; every other send passes without the lock.
    const auto* data = message.getSysExData();
    if (data[3] != Command::data || data[4] != Kind::preset)
        return false;

    // Reached only for upload frames, so musical traffic never contends for `lock` here.
    const std::lock_guard<std::mutex> guard (lock);
    return faults.uploadHandling == ControllerFaultPlan::UploadHandling::stopReading;
}

void VirtualController::setStoreTrace (bool shouldTrace)
{
    const std::lock_guard<std::mutex> guard (lock);
    storeTrace = shouldTrace;
}

//==============================================================================
void VirtualController::setTraffic (const VirtualControllerTraffic::Settings& settings)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        trafficSettings = settings;
        // Negative rates become 0.
        trafficSettings.logRate = juce::jmax (0, settings.logRate);
        trafficSettings.changeNoticeRate = juce::jmax (0, settings.changeNoticeRate);
        // Makes the thread run traffic again with the new settings instead of sleeping until the
        // wake time the old ones gave.
        poked = true;
    }

    requestWake();
}

VirtualControllerTraffic::Settings VirtualController::getTraffic() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return trafficSettings;
}

void VirtualController::setFaults (const ControllerFaultPlan& plan)
{
    const std::lock_guard<std::mutex> guard (lock);
    faults = plan;
    // Negative delays and counts are stored as 0.
    faults.answerDelayMs = juce::jmax (0, plan.answerDelayMs);
    faults.uploadAnswerDelayMs = juce::jmax (0, plan.uploadAnswerDelayMs);
    faults.snapshotChangesToRefuse = juce::jmax (0, plan.snapshotChangesToRefuse);
}

ControllerFaultPlan VirtualController::getFaults() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return faults;
}

//==============================================================================
bool VirtualController::frontPanelSelectBank (int bank)
{
    const std::lock_guard<std::mutex> guard (lock);

    // The state refuses a bank outside its range; then nothing is announced and the caller gets
    // false.
    if (! state.setSelectedBank (bank))
        return false;

    const auto byte = (std::uint8_t) bank;
    // Queued with `lock` held, as queue requires; the notice leaves from the thread on its next
    // pass.
    sendStatus (Status::bank, &byte, 1);
    return true;
}

bool VirtualController::frontPanelStoreSnapshot (int bank, int slot, const StoredSnapshot& snapshot)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! state.setSnapshot (bank, slot, snapshot))
        return false;

    sendStatus (Status::snapshotsChanged);
    return true;
}

bool VirtualController::frontPanelLoadPreset (const juce::String& document)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! state.setPresetDocument (document))
        return false;

    sendStatus (Status::changed);
    return true;
}

//==============================================================================
void VirtualController::sendLogMessage (const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Built with the maker the fault plan gives and queued as due now, so it goes out after sends
    // already due.
    queue (controlPort, ProtocolFrame::build (faults.maker(), Command::system, SystemCommand::log, text.toRawUTF8(),
                                              text.getNumBytesAsUTF8()),
           Clock::now());
}

void VirtualController::sendChangeNotice()
{
    const std::lock_guard<std::mutex> guard (lock);
    sendStatus (Status::changed);
}

void VirtualController::sendSnapshotNotice()
{
    const std::lock_guard<std::mutex> guard (lock);
    sendStatus (Status::snapshotsChanged);
}

void VirtualController::sendBankNotice (int bank)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto byte = (std::uint8_t) bank;
    sendStatus (Status::bank, &byte, 1);
}

void VirtualController::sendStatus (std::uint8_t status, const void* payload, size_t size)
{
    queue (controlPort, ProtocolFrame::build (faults.maker(), Command::status, status, payload, size), Clock::now());
}

void VirtualController::sendMusical (int port, const juce::MidiMessage& message)
{
    // Debug builds stop on a wrong port; release builds drop the message.
    jassert (port == 0 || port == 1);

    if (port == 0 || port == 1)
        sendRaw (port, message);
}

void VirtualController::sendRaw (int port, const juce::MidiMessage& message)
{
    // Checked before the lock, so a bad port costs no locking.
    if (port < 0 || port >= numPorts)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    queue (port, message, Clock::now());
}

//==============================================================================
bool VirtualController::waitUntilIdle (int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> guard (lock);
    // The predicate is checked with `lock` held on each notification; false when the timeout
    // passes with it still unmet.
    return idleState.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds), [this] { return isIdle(); });
}

bool VirtualController::waitUntilHandled (int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> guard (lock);
    return idleState.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds), [this] { return isHandled(); });
}

// Called with `lock` held; incomingLock is taken inside it, keeping the order `lock` then
// incomingLock.
bool VirtualController::isHandled() const
{
    // A poke may have asked for something the thread has not got round to yet.
    const auto nothingIncoming = [this]
    {
        const std::lock_guard<std::mutex> guard (incomingLock);
        return incoming.empty();
    };

    // Only sends already due count: an answer due in 200 ms leaves this true while isIdle stays
    // false.
    return nothingIncoming() && ! busy && ! poked && (outgoing.empty() || outgoing.begin()->first > Clock::now());
}

bool VirtualController::isIdle() const
{
    // An answer scheduled for later is still to come.
    return isHandled() && outgoing.empty();
}

juce::Array<juce::MidiMessage> VirtualController::getReceivedControlMessages() const
{
    const std::lock_guard<std::mutex> guard (incomingLock);
    return receivedControl;
}

void VirtualController::clearReceived()
{
    const std::lock_guard<std::mutex> guard (incomingLock);
    receivedControl.clear();
}

//==============================================================================
void VirtualController::run()
{
    // `lock` is held for the whole loop, except inside whileUnlocked and while sleeping.
    std::unique_lock<std::mutex> guard (lock);

    while (! stopping)
    {
        std::optional<juce::MidiMessage> received;

        {
            const std::lock_guard<std::mutex> incomingGuard (incomingLock);
            // One received message per pass, checked before outgoing sends, so what the app sends
            // is handled ahead of anything queued.
            if (! incoming.empty())
            {
                received = std::move (incoming.front());
                incoming.pop_front();
            }
        }

        if (received.has_value())
        {
            const auto message = std::move (*received);
            // handleFromApp takes `lock` itself, so it must run with it released.
            whileUnlocked (guard, [&] { handleFromApp (message); });
            // Starts a new pass without running traffic, so a burst of received messages is worked
            // off first.
            continue;
        }

        if (! outgoing.empty() && outgoing.begin()->first <= Clock::now())
        {
            // Taken out of the map before unlocking, so no other thread can deliver the same item;
            // the sink then runs unlocked and may call back into the controller.
            const auto item = outgoing.begin()->second;
            outgoing.erase (outgoing.begin());
            whileUnlocked (guard, [&] { deliver (item); });
            continue;
        }

        // Cleared before traffic runs; anything queued meanwhile by traffic or another thread sets
        // it again, and the check below then loops instead of sleeping.
        poked = false;
        // A copy, so traffic runs with the settings of this moment while `lock` is released.
        const auto settings = trafficSettings;
        auto wakeAt = Clock::now();
        whileUnlocked (guard, [&] { wakeAt = traffic.run (Clock::now(), settings); });

        // Never sleeps past the earliest timed send.
        if (! outgoing.empty())
            wakeAt = std::min (wakeAt, outgoing.begin()->first);

        // Reached only when nothing received was waiting and nothing was due, the moment a waiter
        // may find the controller handled or idle.
        idleState.notify_all();

        if (poked)
            continue;

        guard.unlock();

        {
            std::unique_lock<std::mutex> wakeGuard (wakeLock);
            // A wake requested after `lock` was released has already set the flag, so the wait
            // returns at once and the request is not lost.
            wake.wait_until (wakeGuard, wakeAt, [this] { return wakeRequested; });
            wakeRequested = false;
        }

        guard.lock();
    }
}

void VirtualController::whileUnlocked (std::unique_lock<std::mutex>& guard, const std::function<void()>& work)
{
    // Set before unlocking, so a waiter that gets `lock` meanwhile sees the thread as busy and
    // keeps waiting.
    busy = true;
    guard.unlock();
    work();
    guard.lock();
    busy = false;
}

void VirtualController::requestWake()
{
    {
        const std::lock_guard<std::mutex> guard (wakeLock);
        wakeRequested = true;
    }

    wake.notify_all();
}

//==============================================================================
void VirtualController::deliverNow (const Event& event)
{
    // Called by the traffic generator on the controller's thread with `lock` released; the event
    // is delivered at once, without the queue.
    deliver (event);
}

void VirtualController::queueNow (const std::vector<Event>& events)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto now = Clock::now();

    // All events get the same due time; the multimap keeps equal keys in insertion order, so they
    // leave in the order given.
    for (const auto& event : events)
        queue (event.port, event.message, now);
}

VirtualController::Event VirtualController::controlFrame (std::uint8_t command, std::uint8_t subCommand, const void* payload,
                                                          size_t size)
{
    const std::lock_guard<std::mutex> guard (lock);
    // `lock` is taken only to read the maker from the fault plan.
    return { controlPort, ProtocolFrame::build (faults.maker(), command, subCommand, payload, size) };
}

//==============================================================================
void VirtualController::handleFromApp (const juce::MidiMessage& message)
{
    if (! message.isSysEx())
        return;

    // Traced before parsing, so frames that are then ignored still show in the trace.
    trace (ProtocolTrace::Direction::appToDevice, message);

    const auto frame = ProtocolFrame::parse (message);

    // Frames that fail to parse or carry another maker get no answer.
    if (! frame.has_value() || frame->maker != makerIdentifier)
        return;

    bool restartRequested = false;
    juce::String storeText;

    {
        const std::lock_guard<std::mutex> guard (lock);

        // A silent plan gives no answers, no restart and no store line; the frame was still
        // recorded and traced.
        if (! faults.silent)
        {
            // The handler returns each answer with its due time; queueing them lets delayed
            // answers wait in `outgoing` rather than block this thread.
            for (const auto& send : requests.handle (*frame, faults, Clock::now()))
                queue (controlPort, send.message, send.due);

            restartRequested = frame->command == Command::system && frame->subCommand == SystemCommand::bootloader;

            // A request frame counts when it asks for the snapshot list; any other command counts
            // when its kind is a snapshot.
            const auto aboutSnapshots = frame->command == Command::request ? frame->subCommand == Kind::snapshotList
                                                                           : frame->subCommand == Kind::snapshot;
            if (storeTrace && aboutSnapshots)
                storeText = state.snapshotListJson();
        }
    }

    // Written after the frame's own trace line and before any answer, which is only queued.
    if (storeText.isNotEmpty() && onTrace)
        onTrace ("store " + storeText);

    // Outside the state lock: the bootloader takes the controller off the MIDI system.
    if (restartRequested)
    {
        // Held during the call, which is what makes setUpdateModeRequestHandler wait for a running
        // handler.
        const std::lock_guard<std::mutex> guard (updateModeLock);

        if (updateModeHandler)
            updateModeHandler();
    }
}

void VirtualController::queue (int port, const juce::MidiMessage& message, Clock::time_point due)
{
    outgoing.emplace (due, Event { port, message });
    // Keeps a running pass from sleeping, and keeps isHandled false until the thread has looked at
    // the queue.
    poked = true;
    requestWake();
}

void VirtualController::deliver (const Event& item)
{
    // Only control-port SysEx is traced, and before the sink runs, so the line comes ahead of
    // whatever the sink does.
    if (item.port == controlPort && item.message.isSysEx())
        trace (ProtocolTrace::Direction::deviceToApp, item.message);

    const std::lock_guard<std::mutex> guard (sinkLock);

    if (sink)
        sink (item.port, item.message);
}

void VirtualController::trace (ProtocolTrace::Direction direction, const juce::MidiMessage& message)
{
    // Runs on whichever thread calls it, unguarded, so onTrace must be set before anything is sent
    // or received.
    if (onTrace)
        onTrace (ProtocolTrace::formatLine (direction, message));
}
