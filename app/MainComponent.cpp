#include "app/MainComponent.h"
#include "widgets/Theme.h"

MainComponent::MainComponent (Platform& platform)
    : midi (*this, *this, platform.getMidiPorts()),
      logView (&platform.getDialogs()),
      presetView (controlList),
      snapshotView (snapshotList),
      snapshotLibrarian (midi, snapshotList, snapshotView, platform.getDialogs(), *this),
      presetTransfers (midi, platform.getDialogs(),
                       [this] { return deviceStatus.isConnected() && midi.isControlOutputOpen(); }),
      presetEditHistory (controlList, presetView),
      presetEditKeeper (controlList, platform.getDialogs(), [this] (const juce::String& text) { replacePresetDocument (text); }),
      dialogs (platform.getDialogs()),
      hidLayer (platform.getHidDevices())
{
    updateStatus();
    Theme::applyApplicationColours (juce::LookAndFeel::getDefaultLookAndFeel());

    addAndMakeVisible (quorvelInfo);
    addAndMakeVisible (firmwareInfo);
    addAndMakeVisible (presetInfo);
    addAndMakeVisible (monitor);
    addAndMakeVisible (tabs);

    midiMonitorView.readCounts = [this] { return midi.getMusicalCounts(); };

    // An unplugged controller is shown at once, not at the next poll.
    midi.onDeviceGone = [this] { timerCallback(); };

    presetView.onSendToController = [this] { presetTransfers.sendEdits (controlList, presetSummary.name); };
    presetView.onSavePresetAs = [this] { presetTransfers.savePresetAs (controlList, presetSummary.name); };
    presetView.onLoadPreset = [this] { loadPreset(); };
    presetTransfers.onUploadAcknowledged = [this] { presetEditHistory.uploadAcknowledged(); };

    // Through onClick, so the keyboard and screen readers press them as the mouse does.
    firmwareInfo.updateButton.onClick = [this] { selectFirmware(); };
    firmwareInfo.leaveButton.onClick = [this] { leaveUpdateMode(); };

    tabs.setIndent (0);
    tabs.setOutline (0);

    const auto tabColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    tabs.addTab ("Logs", tabColour, &logView, false);
    tabs.addTab ("MIDI", tabColour, &midiMonitorView, false);
    tabs.addTab ("Preset", tabColour, &presetView, false);
    tabs.addTab ("Snapshots", tabColour, &snapshotView, false);

    startTimer (pollIntervalMs);

    tabs.addChangeListener (this);
    setSize (800, 540);
}

MainComponent::~MainComponent()
{
    stopTimer();
    firmwareUpdater.reset();
    tabs.removeChangeListener (this);
    deviceStatus.reset();
    midi.closePorts();
}

const juce::String MainComponent::quitDuringUpdateText { "A firmware update is running. Quit anyway? "
                                                        "The controller will stay in update mode." };

bool MainComponent::mayQuit()
{
    if (firmwareUpdater == nullptr || ! firmwareUpdater->writesImage())
        return true;

    // A second close request while the question is open changes nothing.
    if (askingToQuit)
        return false;

    const juce::ScopedValueSetter<bool> asking (askingToQuit, true);
    return dialogs.ask ("Quit", quitDuringUpdateText, "Quit", "Cancel");
}

void MainComponent::loadPreset()
{
    presetTransfers.loadPresetFile();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    const auto width = juce::jmax (0, getWidth());
    const auto height = juce::jmax (0, getHeight());
    const auto headerHeight = juce::jmin (height, 76);
    const auto quarter = width / 4;

    const int cellWidths[] = { juce::jmin (width, static_cast<int> (quarter * 0.75)),
                               quarter,
                               quarter,
                               static_cast<int> (quarter * 1.25) };
    juce::Component* const panels[] = { &quorvelInfo, &monitor, &firmwareInfo, &presetInfo };

    int left = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        const auto cellWidth = juce::jmin (cellWidths[i], width - left);
        panels[i]->setBounds (left + 15, 15, juce::jmax (0, cellWidth - 30), juce::jmax (0, headerHeight - 30));
        left += cellWidth;
    }

    tabs.setBounds (8, headerHeight + 8, juce::jmax (0, width - 16), juce::jmax (0, height - headerHeight - 16));
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    // Keys that no part of the window used (the focus may be on the tab bar) reach the shown tab.
    if (auto* tab = tabs.getCurrentContentComponent())
        return tab->keyPressed (key);
    return false;
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &tabs)
        return;

    // Read now, not when the tab changed: several quick switches make one request.
    const auto index = tabs.getCurrentTabIndex();
    if (index == snapshotsTab)
        midi.requestSnapshotList();
    else if (index == presetTab)
        midi.requestPreset();
}

void MainComponent::timerCallback()
{
    const auto inputCount = midi.countInputDevices();

    if (inputCount != midi.inputCountAtOpen)
    {
        if (midi.openInputs() && midi.openOutputs())
        {
            deviceStatus.setConnected();
        }
        else
        {
            midi.closePorts();
            deviceStatus.reset();
            presetSummary.reset();
        }
    }

    const auto bootloaderPresent = hidLayer.isBootloaderPresent();

    if (bootloaderPresent)
    {
        midi.closePorts();
        deviceStatus.setUpdateMode();
    }

    if (firmwareUpdatePending)
        startFirmwareUpdate();

    if (deviceStatus.takeStateChange())
        updateStatus();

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

void MainComponent::updateStatus()
{
    quorvelInfo.setSerialNumber (deviceStatus.serial);
    quorvelInfo.setHardwareRevision (deviceStatus.hwRevision);
    firmwareInfo.setFirmwareVersion (deviceStatus.versionText);
    monitor.setConnectionStatus (deviceStatus.stateName (deviceStatus.state));
    presetInfo.setPresetName (presetSummary.name);
    presetInfo.setFreeMemory (memoryStatus.freePercentage);
    firmwareInfo.setUpdateMode (deviceStatus.state == DeviceStatus::updateMode);
}

//==============================================================================
void MainComponent::selectFirmware()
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
        if (! deviceStatus.isConnected() || ! midi.isControlOutputOpen())
        {
            dialogs.showMessage ("Firmware update", "The controller is not connected. Connect it and try again.");
            return;
        }

        midi.requestUpdateMode();
    }

    firmwareImage = std::move (image);
    firmwareFilePath = file.getFullPathName();
    firmwareUpdatePending = true;
}

void MainComponent::startFirmwareUpdate()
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

void MainComponent::leaveUpdateMode()
{
    if (firmwareUpdater != nullptr || firmwareUpdatePending)
        return;

    launchFirmwareTask (std::make_unique<FirmwareUpdater> (hidLayer));
}

void MainComponent::launchFirmwareTask (std::unique_ptr<FirmwareUpdater> updater)
{
    // The controller leaves (or has left) the MIDI system; its ports are dead meanwhile.
    midi.closePorts();
    deviceStatus.setUpdateMode();

    if (deviceStatus.takeStateChange())
        updateStatus();

    firmwareReturnWatch.stop();
    firmwareUpdater = std::move (updater);
    firmwareUpdater->onComplete = [this] (const FirmwareUpdateOutcome& outcome) { finishFirmwareTask (outcome); };
    // Not modal-blocking: the poll goes on showing the state while the worker runs.
    firmwareUpdater->launchThread (juce::Thread::Priority::normal);
}

void MainComponent::finishFirmwareTask (const FirmwareUpdateOutcome& outcome)
{
    // Called from inside the updater's own callback, which allows deleting it.
    firmwareUpdater.reset();

    // Whatever happened, look for the controller's ports again at the next poll,
    // even if the number of MIDI inputs looks unchanged.
    midi.inputCountAtOpen = -1;

    if (outcome.succeeded())
        firmwareReturnWatch.start (outcome.kind, juce::Time::getMillisecondCounter());
    else
        tellUser (outcome.message);
}

void MainComponent::tellUser (const juce::String& text)
{
    // Later, from the message loop: a modal box inside a timer callback would
    // let that timer fire again inside it.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MainComponent> (this), text]
    {
        if (safeThis != nullptr)
            safeThis->dialogs.showMessage ("Firmware update", text);
    });
}

void MainComponent::applyPresetDocument (const juce::String& payload)
{
    // Unsent edits are not thrown away unasked.
    presetEditKeeper.documentArrived (payload);
}

void MainComponent::replacePresetDocument (const juce::String& payload)
{
    presetSummary.documentText = payload;
    const auto parsed = presetSummary.parse();
    presetInfo.setPresetName (presetSummary.name);

    // The control list reads the tree the summary has just parsed. A document that
    // does not parse leaves the last good list in place.
    if (parsed)
        presetEditHistory.documentLoaded (presetSummary.document, payload);
}

void MainComponent::applySnapshotList (const juce::String& payload)
{
    snapshotLibrarian.listArrived (payload);
}

void MainComponent::applyMemoryReport (const juce::String& payload)
{
    memoryStatus.rawText = payload;
    memoryStatus.parse();
    presetInfo.setFreeMemory (memoryStatus.freePercentage);
}

void MainComponent::applyDeviceInfo (const juce::String& payload)
{
    deviceStatus.parse (payload);
    quorvelInfo.setSerialNumber (deviceStatus.serial);
    quorvelInfo.setHardwareRevision (deviceStatus.hwRevision);
    firmwareInfo.setFirmwareVersion (deviceStatus.versionText);
    monitor.setConnectionStatus (deviceStatus.stateName (deviceStatus.state));
}

void MainComponent::applyBankChange (int bank)
{
    snapshotView.setBank (bank);
}

void MainComponent::addMidiRow (const juce::String& row)
{
    getMidiView().addMessage (row);
}

void MainComponent::addMidiBatch (const MusicalMessageBatch& batch)
{
    getMidiView().addMessages (batch);
}

void MainComponent::addLogLines (juce::uint64 droppedBefore, const juce::StringArray& rows)
{
    logView.addMessages (droppedBefore, rows);
}
