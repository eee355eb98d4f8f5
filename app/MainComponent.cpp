/*
 * Builds the main window's content. It owns the device session, the views for logs, MIDI, presets,
 * snapshots, the library and control frames, and the flows that join those views to the session
 * and to files. The constructor wires each view's callbacks to a flow and routes the session's
 * listener calls to views. A tab change turns into a fresh read from the controller or a library
 * scan. The destructor closes the session before the members go.
 */
#include "app/MainComponent.h"
#include "widgets/Theme.h"

MainComponent::MainComponent (Platform& platform)
    : session (platform),
      logView (&platform.getDialogs()),
      midiMonitorView (&platform.getDialogs()),
      presetView (session.getControlList()),
      snapshotView (session.getSnapshotList()),
      controlView (&platform.getDialogs()),
      snapshotBackupFlow (session.getSnapshotLibrarian(), snapshotView, platform.getDialogs(), *this),
      snapshotFileFlow (snapshotBackup, session.getSnapshotLibrarian(), snapshotView, platform.getDialogs()),
      snapshotCompareFlow (snapshotBackup, session.getSnapshotLibrarian(), snapshotView, platform.getDialogs()),
      presetTransfers (session.getMidi(), [this] { return session.canSend(); }),
      presetTransferFlow (presetTransfers, platform.getDialogs()),
      presetFileFlow (presetFile, session.getPresetEdits(), presetView, platform.getDialogs()),
      libraryFolder (platform.getDefaultLibraryFolder()),
      libraryView (libraryFolder.getList()),
      libraryFlow (libraryFolder, libraryView, platform.getDialogs())
{
    // The listener is added only after every member is built; updateStatus then fills the header
    // panels from the session's current state.
    session.addListener (this);
    presetView.follow (session.getPresetEdits());
    snapshotView.follow (session.getSnapshotLibrarian());
    updateStatus();
    Theme::applyApplicationColours (juce::LookAndFeel::getDefaultLookAndFeel());

    addAndMakeVisible (quorvelInfo);
    addAndMakeVisible (firmwareInfo);
    addAndMakeVisible (presetInfo);
    addAndMakeVisible (monitor);
    addAndMakeVisible (tabs);

    // The MIDI view pulls its counts from the session's link whenever it reads them.
    midiMonitorView.readCounts = [this] { return session.getMidi().getMusicalCounts(); };

    // The preset named as the panel shows it, in messages and the suggested file name.
    const auto presetName = [this] { return PresetInfo::nameText (session.getPresetSummary()); };
    // While a preset file is shown, its preset is what is sent and saved.
    presetView.onSendToController = [this, presetName]
    {
        // An open file's preset goes out under the file's name; otherwise the controller's edited
        // list goes out under the preset's shown name.
        if (presetFile.isOpen())
            presetTransferFlow.sendPreset (presetFile.getControls(), presetFile.getFile().getFileName(), &session.getControlList());
        else
            presetTransferFlow.sendEdits (session.getControlList(), presetName());
    };
    presetView.onSavePresetAs = [this, presetName]
    {
        // The suggested name drops the file's extension.
        if (presetFile.isOpen())
            presetTransferFlow.savePresetAs (presetFile.getControls(), presetFile.getFile().getFileNameWithoutExtension());
        else
            presetTransferFlow.savePresetAs (session.getControlList(), presetName());
    };
    presetView.onLoadPreset = [this] { loadPreset(); };
    presetView.onOpenPresetFile = [this] { presetFileFlow.openFile(); };
    presetView.onSaveFile = [this] { presetFileFlow.save(); };
    presetView.onShowController = [this] { presetFileFlow.showController(); };
    presetTransfers.onUploadAcknowledged = [this] { session.getPresetEdits().uploadAcknowledged(); };

    // Saves offer the library folder; its presets go to the controller as "Load preset" sends them.
    const auto libraryFolderNow = [this] { return libraryFolder.getFolder(); };
    // Both flows get the lambda, not a folder, so they offer whatever folder the library holds at
    // the time of the save.
    presetTransferFlow.libraryFolder = libraryFolderNow;
    snapshotBackupFlow.libraryFolder = libraryFolderNow;
    libraryFlow.sendPreset = [this] (const juce::File& file) { return presetTransfers.uploadFile (file); };
    // A file opened from the library shows on its own tab, as if chosen there.
    libraryFlow.onOpenPreset = [this] (const juce::File& file)
    {
        // The tab is switched before the file opens, so the file shows on the tab the user is
        // taken to.
        tabs.setCurrentTabIndex (presetTab);
        presetFileFlow.openFile (file);
    };
    libraryFlow.onOpenBackup = [this] (const juce::File& file)
    {
        tabs.setCurrentTabIndex (snapshotsTab);
        snapshotFileFlow.openBackup (file);
    };
    libraryFlow.onRestoreBackup = [this] (const juce::File& file)
    {
        tabs.setCurrentTabIndex (snapshotsTab);
        snapshotBackupFlow.restore (file);
    };

    // Through onClick, so the keyboard and screen readers press them as the mouse does.
    firmwareInfo.updateButton.onClick = [this] { session.getFirmwareUpdate().selectImage(); };
    firmwareInfo.leaveButton.onClick = [this] { session.getFirmwareUpdate().leaveUpdateMode(); };

    tabs.setIndent (0);
    tabs.setOutline (0);

    const auto tabColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // False keeps ownership here: the views are members, and the tabs must not delete them.
    tabs.addTab ("Logs", tabColour, &logView, false);
    tabs.addTab ("MIDI", tabColour, &midiMonitorView, false);
    tabs.addTab ("Preset", tabColour, &presetView, false);
    tabs.addTab ("Snapshots", tabColour, &snapshotView, false);
    tabs.addTab ("Library", tabColour, &libraryView, false);
    tabs.addTab ("Control", tabColour, &controlView, false);

    tabs.addChangeListener (this);

    viewButton.setButtonText ("View");
    viewButton.setTooltip ("Display scale");
    // onViewMenu is set from outside; until it is, the button does nothing.
    viewButton.onClick = [this] { if (onViewMenu) onViewMenu(); };
    addAndMakeVisible (viewButton);

    // The first size; resized lays out every child from it.
    setSize (800, 540);
}

MainComponent::~MainComponent()
{
    // The session's waits end (their ports close) while the views that follow them are still here.
    session.close();
    // Both listeners are removed in the destructor, before the members they point at are
    // destroyed.
    session.removeListener (this);
    tabs.removeChangeListener (this);
}

void MainComponent::loadPreset()
{
    presetTransferFlow.loadPresetFile();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    const auto width = juce::jmax (0, getWidth());
    const auto height = juce::jmax (0, getHeight());
    // The header is 76 pixels tall, or the whole height on a shorter window.
    const auto headerHeight = juce::jmin (height, 76);
    const auto quarter = width / 4;

    // The four cells take 0.75, 1, 1 and 1.25 quarters of the width: at 800 wide that is 150, 200,
    // 200 and 250, which sum to the width.
    const int cellWidths[] = { juce::jmin (width, static_cast<int> (quarter * 0.75)),
                               quarter,
                               quarter,
                               static_cast<int> (quarter * 1.25) };
    juce::Component* const panels[] = { &quorvelInfo, &monitor, &firmwareInfo, &presetInfo };

    int left = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        // Each cell is cut to the width that is left, and each panel is inset by 15 on every side,
        // never below zero.
        const auto cellWidth = juce::jmin (cellWidths[i], width - left);
        panels[i]->setBounds (left + 15, 15, juce::jmax (0, cellWidth - 30), juce::jmax (0, headerHeight - 30));
        left += cellWidth;
    }

    tabs.setBounds (8, headerHeight + 8, juce::jmax (0, width - 16), juce::jmax (0, height - headerHeight - 16));
    // In the free end of the tab bar, so nothing else moves.
    const auto barDepth = tabs.getTabBarDepth();
    // The 64 by 24 button's left edge sits 80 pixels from the right edge, but never left of 8, and
    // it is centred on the tab bar: a 30 pixel bar puts it 3 pixels below the bar's top.
    viewButton.setBounds (juce::jmax (8, width - 8 - 72), headerHeight + 8 + (barDepth - 24) / 2, 64, 24);
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    // Keys that no part of the window used (the focus may be on the tab bar) reach the shown tab.
    if (auto* tab = tabs.getCurrentContentComponent())
        return tab->keyPressed (key);
    // With no tab shown, the key is left unused.
    return false;
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &tabs)
        return;

    // Read now, not when the tab changed: several quick switches make one request.
    const auto index = tabs.getCurrentTabIndex();
    // Only these three tabs react; the logs, MIDI and control tabs ask for nothing when shown.
    if (index == snapshotsTab)
        session.snapshotsShown();
    else if (index == presetTab)
        session.presetShown();
    else if (index == libraryTab)
        libraryFolder.start();
}

void MainComponent::updateStatus()
{
    // The same device status goes to three panels; the preset panel gets the summary and the free
    // memory.
    const auto& deviceStatus = session.getDeviceStatus();
    quorvelInfo.showDevice (deviceStatus);
    firmwareInfo.showDevice (deviceStatus);
    monitor.showDevice (deviceStatus);
    presetInfo.showPreset (session.getPresetSummary());
    presetInfo.setFreeMemory (session.getMemoryStatus().freePercentage);
}

void MainComponent::bankChanged (int bank)
{
    // The bank the controller reports is shown on the snapshots view.
    snapshotView.setBank (bank);
}

void MainComponent::midiBatchArrived (const MusicalMessageBatch& batch)
{
    getMidiView().addMessages (batch);
}

void MainComponent::logLinesArrived (juce::uint64 droppedBefore, const juce::StringArray& rows)
{
    logView.addMessages (droppedBefore, rows);
}

void MainComponent::controlFramesArrived (ControlFrameRecorder::Taken& taken)
{
    controlView.addFrames (taken);
}
