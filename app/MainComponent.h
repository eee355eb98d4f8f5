#pragma once

#include "app/DeviceSession.h"
#include "app/Platform.h"
#include "app/Tabs.h"
#include "library/LibraryFlow.h"
#include "monitoring/FirmwareInfo.h"
#include "monitoring/LogView.h"
#include "monitoring/MidiMonitorView.h"
#include "monitoring/Monitor.h"
#include "monitoring/PresetInfo.h"
#include "monitoring/QuorvelInfo.h"
#include "presets/PresetTransferFlow.h"
#include "presets/PresetTransfers.h"
#include "presets/PresetView.h"
#include "snapshots/SnapshotBackupFlow.h"
#include "snapshots/SnapshotView.h"

// The whole content of the main window: the status panels and the tabs, laid
// out and wired to the device session, which holds the device's state.
// Message thread only.
class MainComponent : public juce::Component,
                      public juce::ChangeListener,
                      private DeviceSession::Listener
{
public:
    enum TabIndex { logsTab = 0, midiTab = 1, presetTab = 2, snapshotsTab = 3, libraryTab = 4 };

    explicit MainComponent (Platform& platform);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The press on "Load preset": the file chooser, then the upload.
    void loadPreset();

    // Message thread, on a close request: whether the app may quit now (see DeviceSession::mayQuit).
    bool mayQuit() { return session.mayQuit(); }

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
    PresetTransfers& getPresetTransfers() noexcept             { return presetTransfers; }
    LibraryFolder& getLibraryFolder() noexcept                 { return libraryFolder; }
    LibraryView& getLibraryView() noexcept                     { return libraryView; }
    LibraryFlow& getLibraryFlow() noexcept                     { return libraryFlow; }

private:
    void updateStatus();

    void sessionStatusChanged() override { updateStatus(); }
    void bankChanged (int bank) override;
    void midiBatchArrived (const MusicalMessageBatch& batch) override;
    void logLinesArrived (juce::uint64 droppedBefore, const juce::StringArray& rows) override;

    DeviceSession session;   // first: every view below shows its models and follows their writers
    QuorvelInfo quorvelInfo;
    PresetInfo presetInfo;
    FirmwareInfo firmwareInfo;
    Monitor monitor;
    Tabs tabs;
    LogView logView;
    MidiMonitorView midiMonitorView;
    PresetView presetView;
    SnapshotView snapshotView;
    SnapshotBackupFlow snapshotBackupFlow;
    PresetTransfers presetTransfers;
    PresetTransferFlow presetTransferFlow;
    LibraryFolder libraryFolder;   // listed from when its tab is first shown
    LibraryView libraryView;
    LibraryFlow libraryFlow;
    juce::TooltipWindow tooltips { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
