#include "emulator/VirtualController.h"

#include "device/ClampedInt.h"
#include "protocol/Palette.h"
#include "protocol/ProtocolTable.h"
#include "device/SafeJson.h"
#include "emulator/CompactJson.h"
#include "protocol/ProtocolFrame.h"
#include "emulator/FactoryContent.h"

#include <algorithm>

namespace
{
// Clearly not JSON: the parser wants '{' or '[' first.
const char* const nonJsonAnswer = "busy <try again later>";

std::chrono::steady_clock::duration millis (double milliseconds)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration> (
        std::chrono::duration<double, std::milli> (milliseconds));
}
} // namespace

VirtualController::VirtualController()
    : serial (FactoryContent::serial),
      versionText (FactoryContent::versionText),
      hwRevision (FactoryContent::hwRevision),
      preset (FactoryContent::createPresetDocument())
{
    FactoryContent::fillSnapshots (snapshots);
    recomputeFreePercentage();
    worker = std::thread ([this] { run(); });
}

VirtualController::~VirtualController()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    requestWake();
    worker.join();
}

//==============================================================================
void VirtualController::setOutputSink (OutputSink newSink)
{
    const std::lock_guard<std::mutex> guard (sinkLock);
    sink = std::move (newSink);
}

void VirtualController::setUpdateModeRequestHandler (std::function<void()> handler)
{
    const std::lock_guard<std::mutex> guard (updateModeLock);
    updateModeHandler = std::move (handler);
}

void VirtualController::receive (int port, const juce::MidiMessage& message)
{
    // The musical inputs play nothing; only the control port is listened to.
    if (port != controlPort)
        return;

    {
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
    controlStream.push (data, size);
}

void VirtualController::streamedMessage (const juce::MidiMessage& message)
{
    if (message.isSysEx())
        lastStreamedFrameBytes = (size_t) message.getRawDataSize();

    receive (controlPort, message);
}

void VirtualController::inputEnded()
{
    juce::String line;

    {
        const std::lock_guard<std::mutex> guard (streamLock);
        if (! streamed)
            return;

        const auto open = controlStream.getSysExBytesUnderWay();
        line = open > 0 ? "app>dev end of input: a frame left open after " + juce::String ((juce::int64) open) + " bytes"
                        : "app>dev end of input: every frame closed, the last after " + juce::String ((juce::int64) lastStreamedFrameBytes) + " bytes";
        controlStream.reset();
        streamed = false;
        lastStreamedFrameBytes = 0;
    }

    if (onTrace)
        onTrace (line);
}

//==============================================================================
void VirtualController::setMusicalTraffic (bool shouldPlay)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        musicalTraffic = shouldPlay;
        poked = true;
    }

    requestWake();
}

void VirtualController::setMaximumTraffic (bool shouldBeMaximum)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        maximumTraffic = shouldBeMaximum;
        poked = true;
    }

    requestWake();
}

void VirtualController::setPeriodicLogging (bool shouldLog)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        periodicLogging = shouldLog;
        poked = true;
    }

    requestWake();
}

void VirtualController::setLogRate (int linesPerSecond)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        logRate = juce::jmax (0, linesPerSecond);
        poked = true;
    }

    requestWake();
}

void VirtualController::setChangeNoticeRate (int noticesPerSecond)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        noticeRate = juce::jmax (0, noticesPerSecond);
        poked = true;
    }

    requestWake();
}

void VirtualController::setFrontPanelActivity (bool shouldBeActive)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        frontPanelActivity = shouldBeActive;
        poked = true;
    }

    requestWake();
}

void VirtualController::setSilent (bool shouldBeSilent)
{
    const std::lock_guard<std::mutex> guard (lock);
    silent = shouldBeSilent;
}

void VirtualController::setStoreTrace (bool shouldTrace)
{
    const std::lock_guard<std::mutex> guard (lock);
    storeTrace = shouldTrace;
}

void VirtualController::setAnswerNonJson (bool shouldAnswerNonJson)
{
    const std::lock_guard<std::mutex> guard (lock);
    answerNonJson = shouldAnswerNonJson;
}

void VirtualController::setMakerIdentifierOverride (std::array<std::uint8_t, 3> maker)
{
    const std::lock_guard<std::mutex> guard (lock);
    makerOverride = maker;
}

void VirtualController::clearMakerIdentifierOverride()
{
    const std::lock_guard<std::mutex> guard (lock);
    makerOverride.reset();
}

void VirtualController::setAnswerDelay (int milliseconds)
{
    const std::lock_guard<std::mutex> guard (lock);
    answerDelayMs = juce::jmax (0, milliseconds);
}

void VirtualController::refuseNextSnapshotChanges (int count)
{
    const std::lock_guard<std::mutex> guard (lock);
    changesToRefuse = juce::jmax (0, count);
}

void VirtualController::refuseSnapshotChangesAt (int bank, int slot)
{
    const std::lock_guard<std::mutex> guard (lock);
    refusedPlace = std::make_pair (bank, slot);
}

void VirtualController::clearSnapshotRefusals()
{
    const std::lock_guard<std::mutex> guard (lock);
    changesToRefuse = 0;
    refusedPlace.reset();
}

bool VirtualController::refusesSnapshotChange (std::initializer_list<std::pair<int, int>> places)
{
    if (changesToRefuse > 0)
    {
        --changesToRefuse;
        return true;
    }

    return refusedPlace.has_value() && std::find (places.begin(), places.end(), *refusedPlace) != places.end();
}

void VirtualController::setUploadAnswerDelay (int milliseconds)
{
    const std::lock_guard<std::mutex> guard (lock);
    uploadAnswerDelayMs = juce::jmax (0, milliseconds);
}

void VirtualController::injectAnswerFault (AnsweredBy kind, int nth, AnswerFault fault)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (nth > 0)
        answerFaults.push_back ({ kind, nth, fault });
}

void VirtualController::clearAnswerFaults()
{
    const std::lock_guard<std::mutex> guard (lock);
    answerFaults.clear();
}

void VirtualController::queueAnswer (AnsweredBy kind, const juce::MidiMessage& message, Clock::time_point due)
{
    std::optional<AnswerFault> fault;
    for (auto& planned : answerFaults)
        if (planned.kind == kind && --planned.countdown == 0)
            fault = planned.fault;

    answerFaults.erase (std::remove_if (answerFaults.begin(), answerFaults.end(),
                                        [] (const PlannedFault& planned) { return planned.countdown <= 0; }),
                        answerFaults.end());

    // Answers leave in the order the requests came, however long one of them took.
    due = std::max (due, lastAnswerDue);
    if (fault == AnswerFault::late)
        due += std::chrono::milliseconds (lateAnswerMs);
    lastAnswerDue = due;

    if (fault == AnswerFault::drop)
        return;

    queue (controlPort, message, due);
    if (fault == AnswerFault::twice)
        queue (controlPort, message, due);
}

void VirtualController::setUploadHandling (UploadHandling handling)
{
    const std::lock_guard<std::mutex> guard (lock);
    uploadHandling = handling;
}

bool VirtualController::isHoldingBack (int port, const juce::MidiMessage& message) const
{
    if (port != controlPort || ! message.isSysEx() || message.getSysExDataSize() < 5)
        return false;

    // Only uploads are held back; every other send passes without the lock.
    const auto* data = message.getSysExData();
    if (data[3] != Command::data || data[4] != Kind::preset)
        return false;

    const std::lock_guard<std::mutex> guard (lock);
    return uploadHandling == UploadHandling::stopReading;
}

//==============================================================================
void VirtualController::sendLogMessage (const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (lock);
    queueText (Command::system, SystemCommand::log, text, Clock::now());
}

void VirtualController::sendChangeNotice()
{
    const std::lock_guard<std::mutex> guard (lock);
    queueFrame (Command::status, Status::changed, nullptr, 0, Clock::now());
}

void VirtualController::sendSnapshotNotice()
{
    const std::lock_guard<std::mutex> guard (lock);
    queueFrame (Command::status, Status::snapshotsChanged, nullptr, 0, Clock::now());
}

void VirtualController::sendBankNotice (int bank)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto byte = (std::uint8_t) bank;
    queueFrame (Command::status, Status::bank, &byte, 1, Clock::now());
}

void VirtualController::sendMusical (int port, const juce::MidiMessage& message)
{
    jassert (port == 0 || port == 1);

    if (port == 0 || port == 1)
        sendRaw (port, message);
}

void VirtualController::sendRaw (int port, const juce::MidiMessage& message)
{
    if (port < 0 || port >= numPorts)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    queue (port, message, Clock::now());
}

//==============================================================================
bool VirtualController::frontPanelSelectBank (int bank)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (bank < 0 || bank >= VirtualSnapshotStore::numBanks)
        return false;

    selectedBank = bank;
    const auto byte = (std::uint8_t) bank;
    queueFrame (Command::status, Status::bank, &byte, 1, Clock::now());
    return true;
}

bool VirtualController::frontPanelStoreSnapshot (int bank, int slot, const StoredSnapshot& snapshot)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! snapshots.store (bank, slot, snapshot))
        return false;

    queueFrame (Command::status, Status::snapshotsChanged, nullptr, 0, Clock::now());
    return true;
}

bool VirtualController::frontPanelLoadPreset (const juce::String& document)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! replacePreset (document))
        return false;

    queueFrame (Command::status, Status::changed, nullptr, 0, Clock::now());
    return true;
}

//==============================================================================
bool VirtualController::waitUntilIdle (int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> guard (lock);
    return idleState.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds), [this] { return isIdle(); });
}

bool VirtualController::waitUntilHandled (int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> guard (lock);
    return idleState.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds), [this] { return isHandled(); });
}

bool VirtualController::isHandled() const
{
    // A poke may have asked for something the thread has not got round to yet.
    const auto nothingIncoming = [this]
    {
        const std::lock_guard<std::mutex> guard (incomingLock);
        return incoming.empty();
    };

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

juce::String VirtualController::getSerial() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return serial;
}

juce::String VirtualController::getVersionText() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return versionText;
}

juce::String VirtualController::getHwRevision() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return hwRevision;
}

void VirtualController::setIdentity (const juce::String& newSerial, const juce::String& newVersionText,
                                     const juce::String& newHwRevision)
{
    const std::lock_guard<std::mutex> guard (lock);
    serial = newSerial;
    versionText = newVersionText;
    hwRevision = newHwRevision;
}

int VirtualController::getFreePercentage() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return freePercentage;
}

void VirtualController::setFreePercentage (int percentage)
{
    const std::lock_guard<std::mutex> guard (lock);
    freePercentage = percentage;
}

juce::String VirtualController::getPresetName() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return preset.getProperty ("name", {}).toString();
}

juce::String VirtualController::getPresetDocument() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return CompactJson::toString (preset);
}

bool VirtualController::setPresetDocument (const juce::String& document)
{
    const std::lock_guard<std::mutex> guard (lock);
    return replacePreset (document);
}

int VirtualController::getSelectedBank() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return selectedBank;
}

bool VirtualController::setSelectedBank (int bank)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (bank < 0 || bank >= VirtualSnapshotStore::numBanks)
        return false;

    selectedBank = bank;
    return true;
}

std::optional<StoredSnapshot> VirtualController::getSnapshot (int bank, int slot) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return snapshots.get (bank, slot);
}

bool VirtualController::setSnapshot (int bank, int slot, const StoredSnapshot& snapshot)
{
    const std::lock_guard<std::mutex> guard (lock);
    return snapshots.store (bank, slot, snapshot);
}

bool VirtualController::removeSnapshot (int bank, int slot)
{
    const std::lock_guard<std::mutex> guard (lock);
    return snapshots.remove (bank, slot);
}

void VirtualController::clearSnapshots()
{
    const std::lock_guard<std::mutex> guard (lock);
    snapshots.clear();
}

int VirtualController::getSnapshotCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return snapshots.count();
}

//==============================================================================
void VirtualController::run()
{
    std::unique_lock<std::mutex> guard (lock);

    while (! stopping)
    {
        std::optional<juce::MidiMessage> received;

        {
            const std::lock_guard<std::mutex> incomingGuard (incomingLock);
            if (! incoming.empty())
            {
                received = std::move (incoming.front());
                incoming.pop_front();
            }
        }

        if (received.has_value())
        {
            const auto message = std::move (*received);
            busy = true;
            guard.unlock();
            handleFromApp (message);
            guard.lock();
            busy = false;
            continue;
        }

        if (! outgoing.empty() && outgoing.begin()->first <= Clock::now())
        {
            const auto item = outgoing.begin()->second;
            outgoing.erase (outgoing.begin());
            busy = true;
            guard.unlock();
            deliver (item);
            guard.lock();
            busy = false;
            continue;
        }

        poked = false;
        busy = true;
        guard.unlock();
        auto wakeAt = runOwnActivity (Clock::now());
        guard.lock();
        busy = false;

        if (! outgoing.empty())
            wakeAt = std::min (wakeAt, outgoing.begin()->first);

        idleState.notify_all();

        if (poked)
            continue;

        guard.unlock();

        {
            std::unique_lock<std::mutex> wakeGuard (wakeLock);
            wake.wait_until (wakeGuard, wakeAt, [this] { return wakeRequested; });
            wakeRequested = false;
        }

        guard.lock();
    }
}

void VirtualController::requestWake()
{
    {
        const std::lock_guard<std::mutex> guard (wakeLock);
        wakeRequested = true;
    }

    wake.notify_all();
}

VirtualController::Clock::time_point VirtualController::runOwnActivity (Clock::time_point now)
{
    bool trafficWanted, maximumWanted, loggingWanted, panelWanted;
    int logRateWanted, noticeRateWanted;

    {
        const std::lock_guard<std::mutex> guard (lock);
        trafficWanted = musicalTraffic;
        maximumWanted = maximumTraffic;
        loggingWanted = periodicLogging;
        panelWanted = frontPanelActivity;
        logRateWanted = logRate;
        noticeRateWanted = noticeRate;
    }

    auto wakeAt = now + std::chrono::seconds (1);

    if (logRateWanted > 0 || noticeRateWanted > 0)
    {
        sendRatedLogLines (now, logRateWanted);
        sendRatedNotices (now, noticeRateWanted);
        wakeAt = std::min (wakeAt, now + std::chrono::milliseconds (1));
    }
    std::vector<MusicalTrafficGenerator::Event> events;

    if (trafficWanted && maximumWanted)
    {
        if (! trafficRunning || now - nextPulseAt > std::chrono::milliseconds (100))
            nextPulseAt = now;

        trafficRunning = true;
        playMaximumTraffic (now);
        wakeAt = std::min (wakeAt, nextPulseAt);
    }
    else if (trafficWanted)
    {
        // After a stall carry on from now rather than catching up in a burst.
        if (! trafficRunning || now - nextPulseAt > std::chrono::milliseconds (100))
            nextPulseAt = now;

        trafficRunning = true;

        while (nextPulseAt <= now)
        {
            for (auto& event : traffic.nextPulse())
                events.push_back (std::move (event));

            nextPulseAt += millis (MusicalTrafficGenerator::getPulseIntervalMs());
        }

        wakeAt = std::min (wakeAt, nextPulseAt);
    }
    else if (trafficRunning)
    {
        // No hanging notes when the player stops.
        trafficRunning = false;
        events = traffic.silence();
    }

    juce::String logLine;

    if (loggingWanted)
    {
        if (! loggingRunning)
            nextLogAt = now + std::chrono::milliseconds (300);

        loggingRunning = true;

        if (nextLogAt <= now)
        {
            logLine = logs.nextLine();
            nextLogAt = now + std::chrono::milliseconds (logs.nextIntervalMs());
        }

        wakeAt = std::min (wakeAt, nextLogAt);
    }
    else
    {
        loggingRunning = false;
    }

    if (panelWanted)
    {
        if (! panelRunning)
            nextPanelAt = now + std::chrono::seconds (20 + panelRandom.nextInt (21));

        panelRunning = true;

        if (nextPanelAt <= now)
        {
            runFrontPanelAction();
            nextPanelAt = now + std::chrono::seconds (20 + panelRandom.nextInt (21));
        }

        wakeAt = std::min (wakeAt, nextPanelAt);
    }
    else
    {
        panelRunning = false;
    }

    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& event : events)
        queue (event.port, event.message, now);

    if (logLine.isNotEmpty())
        queueText (Command::system, SystemCommand::log, logLine, now);

    return wakeAt;
}

void VirtualController::playMaximumTraffic (Clock::time_point now)
{
    // Whole 1 ms frames, delivered as they fall due; the queue of timed sends
    // would cost more than the delivery itself at this rate. At most a few per
    // wake: every delivery takes the port system's lock.
    for (int frames = 0; frames < maximumFramesPerWake && nextPulseAt <= now; ++frames)
    {
        while ((int) trafficCarried.size() < maximumTrafficPerMs)
            for (auto& event : traffic.nextPulse())
                trafficCarried.push_back (std::move (event));

        for (size_t i = 0; i < (size_t) maximumTrafficPerMs; ++i)
            deliver ({ trafficCarried[i].port, trafficCarried[i].message });

        trafficCarried.erase (trafficCarried.begin(), trafficCarried.begin() + maximumTrafficPerMs);
        nextPulseAt += std::chrono::milliseconds (1);
    }

    // Behind, as on a loaded machine: drop the backlog and still sleep, so that
    // closing or unplugging a port gets the lock between two frames.
    nextPulseAt = std::max (nextPulseAt, Clock::now() + minimumPauseBetweenFrames);
}

int VirtualController::RatedSends::takeDue (Clock::time_point now, int wantedRate)
{
    if (wantedRate <= 0)
    {
        rate = 0;
        return 0;
    }

    const auto elapsed = [&] { return std::chrono::duration<double> (now - start).count(); };

    if (wantedRate != rate || elapsed() * rate - (double) sent > rate / 10.0)
    {
        rate = wantedRate;
        start = now;
        sent = 0;
    }

    const auto due = (juce::int64) (elapsed() * rate) - sent;
    sent += due;
    return (int) due;
}

void VirtualController::sendRatedLogLines (Clock::time_point now, int rate)
{
    for (int i = ratedLogs.takeDue (now, rate); i > 0; --i)
    {
        const auto text = logs.nextLine();
        juce::MidiMessage message;

        {
            const std::lock_guard<std::mutex> guard (lock);
            message = ProtocolFrame::build (makerOverride.value_or (makerIdentifier), Command::system, SystemCommand::log,
                                              text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        deliver ({ controlPort, message });
        ++ratedLogLinesSent;
    }
}

void VirtualController::sendRatedNotices (Clock::time_point now, int rate)
{
    for (int i = ratedNotices.takeDue (now, rate); i > 0; --i)
    {
        juce::MidiMessage message;

        {
            const std::lock_guard<std::mutex> guard (lock);
            message = makeRatedChange();
        }

        deliver ({ controlPort, message });
        ++ratedNoticesSent;
    }
}

juce::MidiMessage VirtualController::makeRatedChange()
{
    const auto turn = ++turnCount;
    const auto name = "Turn " + juce::String (turn);
    const auto* controls = preset.getProperty ("controls", {}).getArray();

    if (turn % 2 == 0 && controls != nullptr && ! controls->isEmpty())
    {
        if (auto* control = controls->getReference ((turn / 2) % controls->size()).getDynamicObject())
            control->setProperty ("name", name);

        recomputeFreePercentage();
        return ProtocolFrame::build (makerOverride.value_or (makerIdentifier), Command::status, Status::changed, nullptr, 0);
    }

    const auto& palette = Palette::hexes();
    snapshots.store (0, (turn / 2) % VirtualSnapshotStore::slotsPerBank, { name, palette[turn % palette.size()] });
    return ProtocolFrame::build (makerOverride.value_or (makerIdentifier), Command::status, Status::snapshotsChanged, nullptr, 0);
}

void VirtualController::runFrontPanelAction()
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto now = Clock::now();

    switch (panelRandom.nextInt (3))
    {
        case 0:
        {
            selectedBank = (selectedBank + 1 + panelRandom.nextInt (VirtualSnapshotStore::numBanks - 1))
                           % VirtualSnapshotStore::numBanks;
            const auto byte = (std::uint8_t) selectedBank;
            queueFrame (Command::status, Status::bank, &byte, 1, now);
            break;
        }

        case 1:
        {
            for (int slot = 0; slot < VirtualSnapshotStore::slotsPerBank; ++slot)
            {
                if (! snapshots.get (selectedBank, slot).has_value())
                {
                    const auto& palette = Palette::hexes();
                    snapshots.store (selectedBank, slot,
                                     { "Capture " + juce::String (++captureCount), palette[panelRandom.nextInt (palette.size())] });
                    queueFrame (Command::status, Status::snapshotsChanged, nullptr, 0, now);
                    break;
                }
            }

            break;
        }

        default:
        {
            const auto* controls = preset.getProperty ("controls", {}).getArray();

            if (controls == nullptr || controls->isEmpty())
                break;

            if (auto* control = controls->getReference (panelRandom.nextInt (controls->size())).getDynamicObject())
            {
                const auto& palette = Palette::hexes();
                control->setProperty ("color", palette[panelRandom.nextInt (palette.size())]);
                recomputeFreePercentage();
                queueFrame (Command::status, Status::changed, nullptr, 0, now);
            }

            break;
        }
    }
}

//==============================================================================
void VirtualController::handleFromApp (const juce::MidiMessage& message)
{
    if (! message.isSysEx())
        return;

    trace (ProtocolTrace::Direction::appToDevice, message);

    const auto frame = ProtocolFrame::parse (message);

    if (! frame.has_value() || frame->maker != makerIdentifier)
        return;

    bool restartRequested = false;
    juce::String storeText;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (! silent)
        {
            handleRequest (*frame);
            restartRequested = frame->command == Command::system && frame->subCommand == SystemCommand::bootloader;

            const auto aboutSnapshots = frame->command == Command::request ? frame->subCommand == Kind::snapshotList
                                                                           : frame->subCommand == Kind::snapshot;
            if (storeTrace && aboutSnapshots)
                storeText = CompactJson::toString (snapshots.toVar());
        }
    }

    if (storeText.isNotEmpty() && onTrace)
        onTrace ("store " + storeText);

    // Outside the state lock: the bootloader takes the controller off the MIDI system.
    if (restartRequested)
    {
        const std::lock_guard<std::mutex> guard (updateModeLock);

        if (updateModeHandler)
            updateModeHandler();
    }
}

void VirtualController::handleRequest (const ProtocolFrame& frame)
{
    const auto due = Clock::now() + std::chrono::milliseconds (answerDelayMs);
    const auto* payload = static_cast<const std::uint8_t*> (frame.payload.getData());
    const auto payloadSize = frame.payload.getSize();

    const auto acknowledge = [&] (bool accepted)
    {
        queueAnswer (AnsweredBy::acknowledgement, statusFrame (accepted), due);
    };

    switch ((frame.command << 8) | frame.subCommand)
    {
        case (Command::request << 8) | Kind::deviceInfo:
            answerData (Kind::deviceInfo, deviceInfoJson(), due);
            break;

        case (Command::request << 8) | Kind::memory:
        {
            auto* report = new juce::DynamicObject();
            report->setProperty ("freePercentage", freePercentage);
            answerData (Kind::memory, CompactJson::toString (juce::var (report)), due);
            break;
        }

        case (Command::request << 8) | Kind::preset:
            answerData (Kind::preset, CompactJson::toString (preset), due);
            break;

        case (Command::request << 8) | Kind::snapshotList:
            answerData (Kind::snapshotList, CompactJson::toString (snapshots.toVar()), due);
            break;

        case (Command::data << 8) | Kind::preset:
        {
            if (uploadHandling == UploadHandling::ignoreAll || uploadHandling == UploadHandling::stopReading)
                break;

            const auto uploadDue = due + std::chrono::milliseconds (uploadAnswerDelayMs);
            const auto before = preset;
            const bool accepted = uploadHandling == UploadHandling::takeObjects && replacePreset (frame.getPayloadText());

            if (accepted)
                logPresetChanges (before, uploadDue);

            queueAnswer (AnsweredBy::acknowledgement, statusFrame (accepted), uploadDue);
            break;
        }

        case (Command::update << 8) | Kind::snapshot:
        {
            // Bank and slot come from the two bytes; the JSON after them gives name and colour.
            bool stored = false;

            if (payloadSize >= 2 && ! refusesSnapshotChange ({ { payload[0], payload[1] } }))
            {
                juce::var parsed;
                const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (payload + 2), (int) payloadSize - 2);

                if (SafeJson::parse (text, parsed).wasOk() && parsed.getDynamicObject() != nullptr)
                    stored = snapshots.store (payload[0], payload[1],
                                              { parsed.getProperty ("name", {}).toString(),
                                                parsed.getProperty ("color", {}).toString() });
            }

            acknowledge (stored);
            break;
        }

        case (Command::remove << 8) | Kind::snapshot:
            acknowledge (payloadSize >= 2 && ! refusesSnapshotChange ({ { payload[0], payload[1] } })
                         && snapshots.remove (payload[0], payload[1]));
            break;

        case (Command::move << 8) | Kind::snapshot:
            acknowledge (payloadSize >= 4
                         && ! refusesSnapshotChange ({ { payload[0], payload[1] }, { payload[2], payload[3] } })
                         && snapshots.move (payload[0], payload[1], payload[2], payload[3]));
            break;

        case (Command::status << 8) | Status::bank:
        {
            const bool valid = payloadSize >= 1 && payload[0] < VirtualSnapshotStore::numBanks;

            if (valid)
                selectedBank = payload[0];

            acknowledge (valid);
            break;
        }

        case (Command::system << 8) | SystemCommand::bootloader:
            break; // handed to the bootloader once the lock is released

        default:
            break; // unknown requests go unanswered, as on the device
    }
}

void VirtualController::answerData (std::uint8_t kind, const juce::String& json, Clock::time_point due)
{
    const auto text = answerNonJson ? juce::String (nonJsonAnswer) : json;
    queueAnswer (AnsweredBy::document,
                 ProtocolFrame::build (makerOverride.value_or (makerIdentifier), Command::data, kind, text.toRawUTF8(), text.getNumBytesAsUTF8()),
                 due);
}

juce::MidiMessage VirtualController::statusFrame (bool accepted) const
{
    return ProtocolFrame::build (makerOverride.value_or (makerIdentifier), Command::status,
                                 accepted ? Status::accepted : Status::rejected, nullptr, 0);
}

juce::String VirtualController::deviceInfoJson() const
{
    auto* info = new juce::DynamicObject();
    info->setProperty ("serial", serial);
    info->setProperty ("versionText", versionText);
    info->setProperty ("hwRevision", hwRevision);
    return CompactJson::toString (juce::var (info));
}

bool VirtualController::replacePreset (const juce::String& document)
{
    juce::var parsed;

    // The JSON parser takes an empty text for an empty document, and var calls
    // arrays objects too; the device wants a real object.
    if (! SafeJson::parse (document, parsed).wasOk() || parsed.getDynamicObject() == nullptr)
        return false;

    preset = parsed;
    recomputeFreePercentage();
    return true;
}

void VirtualController::logPresetChanges (const juce::var& before, Clock::time_point due)
{
    // As the firmware logs a preset it has taken: its name, and each control
    // that kept its place but got another name.
    queueText (Command::system, SystemCommand::log, "I preset: loaded \"" + preset.getProperty ("name", {}).toString() + "\"", due);

    const auto* oldControls = before.getProperty ("controls", {}).getArray();
    const auto* newControls = preset.getProperty ("controls", {}).getArray();

    if (oldControls == nullptr || newControls == nullptr)
        return;

    int logged = 0;

    for (const auto& control : *newControls)
    {
        for (const auto& old : *oldControls)
        {
            // As ints, clamped: var's own == would convert a huge double to int.
            if (ClampedInt::fromVar (old.getProperty ("id", {})) != ClampedInt::fromVar (control.getProperty ("id", {}))
                || ClampedInt::fromVar (old.getProperty ("pageId", {})) != ClampedInt::fromVar (control.getProperty ("pageId", {})))
                continue;

            const auto name = control.getProperty ("name", {}).toString();

            if (name != old.getProperty ("name", {}).toString() && logged++ < 8)
                queueText (Command::system, SystemCommand::log,
                           juce::String::formatted ("I preset: control %d-%02d named \"", ClampedInt::fromVar (control.getProperty ("pageId", 0)),
                                                    ClampedInt::fromVar (control.getProperty ("id", 0)))
                               + name + "\"",
                           due);
            break;
        }
    }
}

void VirtualController::recomputeFreePercentage()
{
    const auto used = (juce::int64) CompactJson::toString (preset).getNumBytesAsUTF8();
    freePercentage = (int) juce::jlimit ((juce::int64) 0, (juce::int64) 100,
                                         (presetMemoryBytes - used) * 100 / presetMemoryBytes);
}

//==============================================================================
void VirtualController::queueFrame (std::uint8_t command, std::uint8_t subCommand, const void* payload, size_t size,
                                    Clock::time_point due)
{
    queue (controlPort, ProtocolFrame::build (makerOverride.value_or (makerIdentifier), command, subCommand, payload, size), due);
}

void VirtualController::queueText (std::uint8_t command, std::uint8_t subCommand, const juce::String& text,
                                   Clock::time_point due)
{
    queueFrame (command, subCommand, text.toRawUTF8(), text.getNumBytesAsUTF8(), due);
}

void VirtualController::queue (int port, const juce::MidiMessage& message, Clock::time_point due)
{
    outgoing.emplace (due, Outgoing { port, message });
    poked = true;
    requestWake();
}

void VirtualController::deliver (const Outgoing& item)
{
    if (item.port == controlPort && item.message.isSysEx())
        trace (ProtocolTrace::Direction::deviceToApp, item.message);

    const std::lock_guard<std::mutex> guard (sinkLock);

    if (sink)
        sink (item.port, item.message);
}

void VirtualController::trace (ProtocolTrace::Direction direction, const juce::MidiMessage& message)
{
    if (onTrace)
        onTrace (ProtocolTrace::formatLine (direction, message));
}
