#include "app/DeviceSession.h"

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

const juce::String DeviceSession::quitDuringUpdateText { "A firmware update is running. Quit anyway? "
                                                        "The controller will stay in update mode." };
const juce::String DeviceSession::unknownBootloaderText { "A device in update mode was found. "
                                                         "Update it only if it is your Quorvelium." };

void DeviceSession::close()
{
    closed = true;
    stopTimer();
    firmwareUpdater.reset();
    deviceStatus.reset();
    midi.closePorts();
}

bool DeviceSession::mayQuit()
{
    // A chosen image waiting for the next poll to start is an update under way:
    // the controller has been told to restart into its bootloader.
    const auto writesImage = firmwareUpdatePending || (firmwareUpdater != nullptr && firmwareUpdater->writesImage());
    if (! writesImage)
        return true;

    // A second close request while the question is open changes nothing.
    if (askingToQuit)
        return false;

    const juce::ScopedValueSetter<bool> asking (askingToQuit, true);
    return dialogs.ask ("Quit", quitDuringUpdateText, "Quit", "Cancel");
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

    if (firmwareUpdater == nullptr && ! bootloaderOwnership.isControllerBootloaderPresent())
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

    if (firmwareUpdatePending)
        startFirmwareUpdate();

    if (deviceStatus.takeStateChange())
        announceStatus();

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

    if (auto message = firmwareReturnWatch.check (juce::Time::getMillisecondCounter(),
                                                  deviceStatus.isConnected() && deviceStatus.infoReceived,
                                                  deviceStatus.versionText, bootloaderPresent))
        tellUser (*message);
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

void DeviceSession::announceStatus()
{
    announce ([] (Listener& l) { l.sessionStatusChanged(); });
}

// gcc 12 takes the iterator that ListenerList::call links into the list for
// the length of the call, and unlinks again, for a dangling pointer.
#if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
void DeviceSession::announce (const std::function<void (Listener&)>& callback)
{
    listeners.call (callback);
}
#if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic pop
#endif

//==============================================================================
void DeviceSession::selectFirmware()
{
    if (firmwareUpdater != nullptr || firmwareUpdatePending)
        return;

    // Choose and check first: a cancelled chooser or a bad file must not leave
    // the controller stranded in its bootloader.
    const auto file = dialogs.chooseFileToOpen ("Select firmware to upload...", "*.img");

    if (file == juce::File())
        return;

    FirmwareImage image;
    const auto loaded = FirmwareImage::load (file, image);

    if (loaded.failed())
    {
        dialogs.showMessage ("Firmware update", "\"" + file.getFileName() + "\" cannot be used as firmware. "
                                                    + loaded.getErrorMessage());
        return;
    }

    if (! hidLayer.isBootloaderPresent())
    {
        if (! canSend())
        {
            dialogs.showMessage ("Firmware update", "The controller is not connected. Connect it and try again.");
            return;
        }

        midi.requestUpdateMode();
        bootloaderOwnership.restartRequested (hidLayer.listBootloaderPaths());
        hidLayer.setOtherDevices (bootloaderOwnership.others());
    }

    firmwareImage = std::move (image);
    firmwareFilePath = file.getFullPathName();
    firmwareUpdatePending = true;
}

void DeviceSession::startFirmwareUpdate()
{
    firmwareUpdatePending = false;

    const auto name = firmwareFilePath.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);

    if (name.isEmpty() || firmwareImage.isEmpty())
    {
        firmwareImage = {};
        return;
    }

    launchFirmwareTask (std::make_unique<FirmwareUpdater> (hidLayer, std::move (firmwareImage)));
    firmwareImage = {};
}

void DeviceSession::leaveUpdateMode()
{
    if (firmwareUpdater != nullptr || firmwareUpdatePending)
        return;

    launchFirmwareTask (std::make_unique<FirmwareUpdater> (hidLayer));
}

void DeviceSession::launchFirmwareTask (std::unique_ptr<FirmwareUpdater> updater)
{
    // The controller leaves (or has left) the MIDI system; its ports are dead meanwhile.
    midi.closePorts();
    deviceStatus.setUpdateMode();

    if (deviceStatus.takeStateChange())
        announceStatus();

    firmwareReturnWatch.stop();
    firmwareUpdater = std::move (updater);
    firmwareUpdater->onComplete = [this] (const FirmwareUpdateOutcome& outcome) { finishFirmwareTask (outcome); };
    // Not modal-blocking: the poll goes on showing the state while the worker runs.
    firmwareUpdater->launchThread (juce::Thread::Priority::normal);
}

void DeviceSession::finishFirmwareTask (const FirmwareUpdateOutcome& outcome)
{
    // Called from inside the updater's own callback, which allows deleting it.
    firmwareUpdater.reset();

    // A bootloader that appears from now on was not asked for.
    bootloaderOwnership.restartOver();

    if (outcome.succeeded())
        firmwareReturnWatch.start (outcome.kind, juce::Time::getMillisecondCounter());
    else
        tellUser (outcome.message);
}

void DeviceSession::tellUser (const juce::String& text)
{
    // Later, from the message loop: a modal box inside a timer callback would
    // let that timer fire again inside it.
    juce::MessageManager::callAsync ([weakThis = juce::WeakReference<DeviceSession> (this), text]
    {
        if (auto* session = weakThis.get())
            session->dialogs.showMessage ("Firmware update", text);
    });
}

//==============================================================================
void DeviceSession::applyPresetDocument (const juce::String& payload)
{
    presetEditKeeper.documentArrived (payload);
}

void DeviceSession::replacePresetDocument (const juce::String& payload)
{
    presetSummary.documentText = payload;
    const auto parsed = presetSummary.parse();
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
    memoryStatus.rawText = payload;
    memoryStatus.parse();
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

void DeviceSession::addMidiRow (const juce::String& row)
{
    announce ([&row] (Listener& l) { l.midiRowArrived (row); });
}

void DeviceSession::addMidiBatch (const MusicalMessageBatch& batch)
{
    announce ([&batch] (Listener& l) { l.midiBatchArrived (batch); });
}

void DeviceSession::addLogLines (juce::uint64 droppedBefore, const juce::StringArray& rows)
{
    announce ([droppedBefore, &rows] (Listener& l) { l.logLinesArrived (droppedBefore, rows); });
}
