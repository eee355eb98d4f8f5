#pragma once

#include "app/Platform.h"
#include "app/Tabs.h"
#include "device/DeviceMessageHandler.h"
#include "device/DeviceStatus.h"
#include "device/MemoryStatus.h"
#include "device/Midi.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareReturnWatch.h"
#include "firmware/FirmwareUpdater.h"
#include "firmware/HidLayer.h"
#include "monitoring/FirmwareInfo.h"
#include "monitoring/LogView.h"
#include "monitoring/MidiMonitorView.h"
#include "monitoring/Monitor.h"
#include "monitoring/PresetInfo.h"
#include "monitoring/QuorvelInfo.h"
#include "presets/ControlList.h"
#include "presets/PresetEditHistory.h"
#include "presets/PresetEditKeeper.h"
#include "presets/PresetSummary.h"
#include "presets/PresetTransfers.h"
#include "presets/PresetView.h"
#include "snapshots/SnapshotLibrarian.h"
#include "snapshots/SnapshotList.h"
#include "snapshots/SnapshotView.h"

// The whole content of the main window: owns the device state, the MIDI link,
// the status panels and the tabs, and runs the one-second poll.
class MainComponent : public juce::Component,
                      public juce::ChangeListener,
                      public juce::Timer,
                      public DeviceMessageHandler
{
public:
    static constexpr int pollIntervalMs = 1000;
    enum TabIndex { logsTab = 0, midiTab = 1, presetTab = 2, snapshotsTab = 3 };

    explicit MainComponent (Platform& platform);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;

    void applyPresetDocument (const juce::String& payload) override;
    void applySnapshotList (const juce::String& payload) override;
    void applyMemoryReport (const juce::String& payload) override;
    void applyDeviceInfo (const juce::String& payload) override;
    void applyBankChange (int bank) override;
    void addMidiRow (const juce::String& row) override;
    void addMidiBatch (const MusicalMessageBatch& batch) override;
    void addLogLines (juce::uint64 droppedBefore, const juce::StringArray& rows) override;

    void updateStatus();

    // The press on "Load preset": the file chooser, then the upload.
    void loadPreset();

    // Firmware, all on the message thread: choose and check an image, then (unless
    // the bootloader is there already) send the update-mode request; the next poll
    // starts the update behind its progress window.
    void selectFirmware();
    void startFirmwareUpdate();
    // The restart command alone, to a controller that is in update mode.
    void leaveUpdateMode();
    bool isFirmwareTaskRunning() const noexcept { return firmwareUpdater != nullptr; }

    // Message thread, on a close request: whether the app may quit now. While a
    // firmware image is being written it asks first; everything else stops as
    // its Cancel does when the component is destroyed.
    bool mayQuit();
    static const juce::String quitDuringUpdateText;
    bool isFirmwareUpdatePending() const noexcept { return firmwareUpdatePending; }
    FirmwareUpdater* getFirmwareUpdater() noexcept            { return firmwareUpdater.get(); }

    // Read access for tests and tools.
    const DeviceStatus& getDeviceStatus() const noexcept       { return deviceStatus; }
    const MemoryStatus& getMemoryStatus() const noexcept       { return memoryStatus; }
    const PresetSummary& getPresetSummary() const noexcept     { return presetSummary; }
    ControlList& getControlList() noexcept                     { return controlList; }
    SnapshotList& getSnapshotList() noexcept                   { return snapshotList; }
    Midi& getMidi() noexcept                                   { return midi; }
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
    SnapshotLibrarian& getSnapshotLibrarian() noexcept         { return snapshotLibrarian; }
    PresetTransfers& getPresetTransfers() noexcept             { return presetTransfers; }
    PresetEditHistory& getPresetEditHistory() noexcept         { return presetEditHistory; }

private:
    DeviceStatus deviceStatus;
    MemoryStatus memoryStatus;
    PresetSummary presetSummary;
    ControlList controlList;
    SnapshotList snapshotList;
    Midi midi;
    QuorvelInfo quorvelInfo;
    PresetInfo presetInfo;
    FirmwareInfo firmwareInfo;
    Monitor monitor;
    Tabs tabs;
    LogView logView;
    MidiMonitorView midiMonitorView;
    PresetView presetView;
    SnapshotView snapshotView;
    SnapshotLibrarian snapshotLibrarian;
    PresetTransfers presetTransfers;
    PresetEditHistory presetEditHistory;
    PresetEditKeeper presetEditKeeper;
    juce::TooltipWindow tooltips { this };
    bool firmwareUpdatePending = false;
    bool askingToQuit = false;
    juce::String firmwareFilePath;

    void replacePresetDocument (const juce::String& payload);
    void launchFirmwareTask (std::unique_ptr<FirmwareUpdater> updater);
    void finishFirmwareTask (const FirmwareUpdateOutcome& outcome);
    void tellUser (const juce::String& text);

    UserDialogs& dialogs;
    hid::HidLayer hidLayer;
    FirmwareImage firmwareImage;              // checked when chosen, written at the next poll
    FirmwareReturnWatch firmwareReturnWatch;
    std::unique_ptr<FirmwareUpdater> firmwareUpdater; // after hidLayer: it writes through it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
