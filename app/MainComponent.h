#pragma once

#include "app/DeviceSession.h"
#include "app/Platform.h"
#include "app/Tabs.h"
#include "library/LibraryFlow.h"
#include "monitoring/ControlView.h"
#include "monitoring/FirmwareInfo.h"
#include "monitoring/LogView.h"
#include "monitoring/MidiMonitorView.h"
#include "monitoring/Monitor.h"
#include "monitoring/PresetInfo.h"
#include "monitoring/QuorvelInfo.h"
#include "presets/OpenedPresetFile.h"
#include "presets/PresetFileFlow.h"
#include "presets/PresetTransferFlow.h"
#include "presets/PresetTransfers.h"
#include "presets/PresetView.h"
#include "snapshots/SnapshotBackupDocument.h"
#include "snapshots/SnapshotBackupFlow.h"
#include "snapshots/SnapshotCompareFlow.h"
#include "snapshots/SnapshotFileFlow.h"
#include "snapshots/SnapshotView.h"

// The whole content of the main window: the status panels and the tabs, laid
// out and wired to the device session, which holds the device's state.
// Message thread only.
class MainComponent : public juce::Component,
                      public juce::ChangeListener,
                      private DeviceSession::Listener
{
public:
    enum TabIndex { logsTab = 0, midiTab = 1, presetTab = 2, snapshotsTab = 3, libraryTab = 4, controlTab = 5 };

    explicit MainComponent (Platform& platform);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The press on "Load preset": the file chooser, then the upload.
    void loadPreset();

    // Message thread, on a close request: whether the app may quit now (see
    // DeviceSession::mayQuit); unsaved edits of an opened preset file or backup are asked about too.
    bool mayQuit() { return presetFileFlow.mayQuit() && snapshotFileFlow.mayQuit() && session.mayQuit(); }

    // The "View" button at the right of the tab bar: the window's owner shows its choices.
    std::function<void()> onViewMenu;
    juce::TextButton& getViewButton() noexcept                 { return viewButton; }

    // The link, the status models and the writers of the lists, the one way to change them.
    DeviceSession& getSession() noexcept                       { return session; }

    // The window's parts, for tests and tools that press and read them. Every
    // view holds its model by const reference, so none of them reaches a list to change it.
    QuorvelInfo& getQuorvelInfo() noexcept                     { return quorvelInfo; }
    PresetInfo& getPresetInfo() noexcept                       { return presetInfo; }
    FirmwareInfo& getFirmwareInfo() noexcept                   { return firmwareInfo; }
    Monitor& getMonitor() noexcept                             { return monitor; }
    Tabs& getTabs() noexcept                                   { return tabs; }
    LogView& getLogView() noexcept                             { return logView; }
    MidiView& getMidiView() noexcept                           { return midiMonitorView.getMidiView(); }
    MidiMonitorView& getMidiMonitorView() noexcept             { return midiMonitorView; }
    PresetView& getPresetView() noexcept                       { return presetView; }
    SnapshotView& getSnapshotView() noexcept                   { return snapshotView; }
    ControlView& getControlView() noexcept                     { return controlView; }
    PresetTransfers& getPresetTransfers() noexcept             { return presetTransfers; }
    // The preset file opened on the preset tab, if any, and the user's side of it.
    OpenedPresetFile& getPresetFile() noexcept                 { return presetFile; }
    PresetFileFlow& getPresetFileFlow() noexcept               { return presetFileFlow; }
    const SnapshotBackupDocument& getSnapshotBackup() const noexcept { return snapshotBackup; }
    SnapshotCompareFlow& getSnapshotCompareFlow() noexcept     { return snapshotCompareFlow; }
    LibraryFolder& getLibraryFolder() noexcept                 { return libraryFolder; }
    LibraryView& getLibraryView() noexcept                     { return libraryView; }
    LibraryFlow& getLibraryFlow() noexcept                     { return libraryFlow; }

private:
    void updateStatus();

    void sessionStatusChanged() override { updateStatus(); }
    void bankChanged (int bank) override;
    void midiBatchArrived (const MusicalMessageBatch& batch) override;
    void logLinesArrived (juce::uint64 droppedBefore, const juce::StringArray& rows) override;
    void controlFramesArrived (ControlFrameRecorder::Taken& taken) override;

    DeviceSession session;   // first: every view below shows its models and follows their writers
    OpenedPresetFile presetFile;   // a preset file's edits, which the preset view may follow
    SnapshotBackupDocument snapshotBackup;  // a backup opened in the app: not the controller's, so not the session's
    QuorvelInfo quorvelInfo;
    PresetInfo presetInfo;
    FirmwareInfo firmwareInfo;
    Monitor monitor;
    Tabs tabs;
    LogView logView;
    MidiMonitorView midiMonitorView;
    PresetView presetView;
    SnapshotView snapshotView;
    ControlView controlView;
    SnapshotBackupFlow snapshotBackupFlow;
    SnapshotFileFlow snapshotFileFlow;
    SnapshotCompareFlow snapshotCompareFlow;
    PresetTransfers presetTransfers;
    PresetTransferFlow presetTransferFlow;
    PresetFileFlow presetFileFlow;
    juce::TextButton viewButton;
    LibraryFolder libraryFolder;   // listed from when its tab is first shown
    LibraryView libraryView;
    LibraryFlow libraryFlow;
    juce::TooltipWindow tooltips { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
