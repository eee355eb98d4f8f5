#include "app/DeviceSession.h"

#include "device/ListenerCalls.h"

DeviceSession::DeviceSession (Platform& platform)
    : dialogs (platform.getDialogs()),
      midi (*this, platform.getMidiPorts()),
      snapshotLibrarian (midi),
      // Unsent edits are not thrown away unasked.
      presetEditKeeper (presetEdits.getControls(), dialogs, [this] (const juce::String& text) { replacePresetDocument (text); }),
      hidLayer (platform.getHidDevices())
{
    // An unplugged controller is shown at once, not at the next poll.
    midi.onDeviceGone = [this] { poll(); };
    startPolling();
}

DeviceSession::~DeviceSession()
{
    close();
}

const juce::String DeviceSession::unknownBootloaderText { "A device in update mode was found. "
                                                         "Update it only if it is your Quorvelium." };

void DeviceSession::close()
{
    closed = true;
    stopTimer();
    firmwareUpdate.stop();
    deviceStatus.reset();
    midi.closePorts();
}

bool DeviceSession::canSend() const
{
    return deviceStatus.isConnected() && midi.isControlOutputOpen();
}

void DeviceSession::presetShown()
{
    midi.requestPreset();
}

void DeviceSession::snapshotsShown()
{
    midi.requestSnapshotList();
}

void DeviceSession::poll()
{
    const auto bootloaders = hidLayer.listBootloaderPaths();

    // The controller's ports are left alone while it is in its bootloader or a
    // firmware task has it; otherwise they are looked at first, since whether
    // it is connected decides whose a new bootloader is.
    bootloaderOwnership.forgetUnlisted (bootloaders);

    if (! firmwareUpdate.isTaskRunning() && ! bootloaderOwnership.isControllerBootloaderPresent())
    {
        // The bootloader has gone: the controller shows as what its ports say.
        if (deviceStatus.state == DeviceStatus::updateMode)
            deviceStatus.reset();

        followControllerPorts();
    }

    bootloaderOwnership.update (bootloaders, deviceStatus.isConnected());
    hidLayer.setOtherDevices (bootloaderOwnership.others());
    const auto bootloaderPresent = bootloaderOwnership.isControllerBootloaderPresent();

    if (bootloaderPresent)
    {
        midi.closePorts();
        deviceStatus.setUpdateMode();
    }
    else if (! bootloaderOwnership.needingAnswer().isEmpty())
    {
        askAboutBootloaderLater();
    }

    firmwareUpdate.startPendingUpdate();

    announceStateChange();

    midi.checkOverdueRereads();

    if (deviceStatus.isConnected())
    {
        if (! deviceStatus.infoReceived)
            midi.requestDeviceInfo();
        if (! presetSummary.valid)
            midi.requestPreset();
        if (! memoryStatus.received)
            midi.requestMemoryInfo();
    }

    firmwareUpdate.checkReturn (deviceStatus.isConnected() && deviceStatus.infoReceived,
                                deviceStatus.versionText, bootloaderPresent);
}

void DeviceSession::followControllerPorts()
{
    const auto listed = midi.listControllerPorts();

    // Only a change of the controller's own ports touches the link: other
    // devices coming and going never interrupt what it is doing.
    if (listed == midi.getOpenedPorts())
        return;

    // Ports that did not open are tried again only when they change, or while
    // another program holds one (it may let go).
    if (portsThatFailed.has_value() && listed == *portsThatFailed && deviceStatus.state != DeviceStatus::inUse)
        return;

    // Whatever waited for an answer on the old ports has ended.
    midi.closePorts();

    if (! listed.isEmpty() && midi.openInputs() && midi.openOutputs())
    {
        portsThatFailed.reset();

        // Possibly another controller: its identity and preset are asked for again.
        deviceStatus.reset();
        deviceStatus.setConnected();
        presetSummary.reset();
        return;
    }

    const auto heldElsewhere = midi.wasPortHeldElsewhere();
    midi.closePorts();
    portsThatFailed = listed;
    deviceStatus.reset();
    presetSummary.reset();

    if (heldElsewhere)
        deviceStatus.setInUse();
}

void DeviceSession::askAboutBootloaderLater()
{
    if (askingAboutBootloader)
        return;

    askingAboutBootloader = true;

    // From the message loop: a modal question inside the poll's timer callback
    // would let the timer fire again inside it.
    juce::MessageManager::callAsync ([weakThis = juce::WeakReference<DeviceSession> (this)]
    {
        if (auto* session = weakThis.get())
            session->askAboutBootloader();
    });
}

void DeviceSession::askAboutBootloader()
{
    const juce::WeakReference<DeviceSession> weakThis (this);

    for (const auto& path : bootloaderOwnership.needingAnswer())
    {
        const auto isTheController = dialogs.ask ("Update mode", unknownBootloaderText, "It is my Quorvelium", "Ignore it");

        // The app may have closed while the question was open.
        if (weakThis == nullptr)
            return;

        bootloaderOwnership.answer (path, isTheController);
    }

    askingAboutBootloader = false;

    if (! closed)
        poll();
}

void DeviceSession::announceStateChange()
{
    // Once per change of state, however many polls see it.
    if (deviceStatus.state == announcedState)
        return;

    announcedState = deviceStatus.state;
    announceStatus();
}

void DeviceSession::announceStatus()
{
    announce ([] (Listener& l) { l.sessionStatusChanged(); });
}

void DeviceSession::announce (const std::function<void (Listener&)>& callback)
{
    callListeners (listeners, callback);
}

//==============================================================================
void DeviceSession::firmwareTaskStarting()
{
    // The controller leaves (or has left) the MIDI system; its ports are dead meanwhile.
    midi.closePorts();
    deviceStatus.setUpdateMode();

    announceStateChange();
}

juce::File DeviceSession::chooseFileToOpen (const juce::String& title, const juce::String& patterns)
{
    return dialogs.chooseFileToOpen (title, patterns);
}

void DeviceSession::showMessage (const juce::String& title, const juce::String& text)
{
    dialogs.showMessage (title, text);
}

bool DeviceSession::ask (const juce::String& title, const juce::String& text,
                         const juce::String& acceptText, const juce::String& declineText)
{
    return dialogs.ask (title, text, acceptText, declineText);
}

//==============================================================================
void DeviceSession::applyPresetDocument (const juce::String& payload)
{
    presetEditKeeper.documentArrived (payload);
}

void DeviceSession::replacePresetDocument (const juce::String& payload)
{
    const auto parsed = presetSummary.parse (payload);
    announceStatus();

    // The control list reads the tree the summary has just parsed. A document that
    // does not parse leaves the last good list in place.
    if (parsed)
        presetEdits.documentLoaded (presetSummary.document, payload);
}

void DeviceSession::applySnapshotList (const juce::String& payload)
{
    snapshotLibrarian.listArrived (payload);
}

void DeviceSession::applyMemoryReport (const juce::String& payload)
{
    memoryStatus.parse (payload);
    announceStatus();
}

void DeviceSession::applyDeviceInfo (const juce::String& payload)
{
    deviceStatus.parse (payload);
    announceStatus();
}

void DeviceSession::applyBankChange (int bank)
{
    announce ([bank] (Listener& l) { l.bankChanged (bank); });
}

void DeviceSession::addMidiBatch (const MusicalMessageBatch& batch)
{
    announce ([&batch] (Listener& l) { l.midiBatchArrived (batch); });
}

void DeviceSession::addLogLines (juce::uint64 droppedBefore, const juce::StringArray& rows)
{
    announce ([droppedBefore, &rows] (Listener& l) { l.logLinesArrived (droppedBefore, rows); });
}

void DeviceSession::addControlFrames (ControlFrameRecorder::Taken& taken)
{
    announce ([&taken] (Listener& l) { l.controlFramesArrived (taken); });
}
