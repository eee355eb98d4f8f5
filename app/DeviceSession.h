#pragma once

#include "app/Platform.h"
#include "device/DeviceMessageHandler.h"
#include "device/DeviceStatus.h"
#include "device/MemoryStatus.h"
#include "device/Midi.h"
#include "firmware/BootloaderOwnership.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareReturnWatch.h"
#include "firmware/FirmwareUpdater.h"
#include "firmware/HidLayer.h"
#include "presets/PresetEditHistory.h"
#include "presets/PresetEditKeeper.h"
#include "presets/PresetSummary.h"
#include "snapshots/SnapshotLibrarian.h"

#include <optional>

// The app's side of one controller, without a window: the MIDI link, what the
// controller has told (status, memory, preset, controls, snapshots), the
// poll that finds it, every rule for when to read something again,
// and the firmware flow. Views listen and ask; they hold no device state.
//
// Sits in app/ rather than device/ because it owns the writers of the preset
// and snapshot models, which belong to the layers above device/: every
// document the controller sends goes through the model's one writer.
//
// Everything here runs on the message thread.
class DeviceSession : public DeviceMessageHandler,
                      private juce::Timer
{
public:
    // Half the second in which the app promises to find the controller, so a
    // late timer on a busy machine still keeps the promise.
    static constexpr int pollIntervalMs = 500;

    // What the session announces, each in the order the device's messages came,
    // called directly from the message that caused it.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The connection state, the device's identity, its free memory or the
        // preset's name changed.
        virtual void sessionStatusChanged() {}
        // The controller shows this bank now.
        virtual void bankChanged (int /*bank*/) {}
        virtual void midiRowArrived (const juce::String& /*row*/) {}
        virtual void midiBatchArrived (const MusicalMessageBatch& /*batch*/) {}
        virtual void logLinesArrived (juce::uint64 /*droppedBefore*/, const juce::StringArray& /*rows*/) {}
    };

    // Starts the poll. The platform outlives the session.
    explicit DeviceSession (Platform& platform);
    ~DeviceSession() override;

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // One round of the poll: notices the controller's own ports changing (other
    // devices' ports change nothing), the controller's bootloader, starts a
    // pending firmware update and asks again for what has not been answered.
    void poll();
    // The first poll comes as soon as the message loop runs, then one every
    // pollIntervalMs: a controller plugged in before the start shows at once.
    // Tests stop it and poll themselves.
    void stopPolling()  { stopTimer(); }
    void startPolling() { startTimer (1); }

    // Ends the session's work before the things that listen to it go: the poll,
    // a firmware task, every wait for an answer (by closing the ports).
    void close();

    // A view of the preset or the snapshots came into sight: read them again.
    void presetShown();
    void snapshotsShown();

    // Whether a request can reach the controller now.
    bool canSend() const;

    // Firmware: choose and check an image, then (unless the bootloader is there
    // already) send the update-mode request; the next poll starts the update
    // behind its progress window.
    void selectFirmware();
    void startFirmwareUpdate();
    // The restart command alone, to a controller that is in update mode.
    void leaveUpdateMode();
    bool isFirmwareTaskRunning() const noexcept   { return firmwareUpdater != nullptr; }
    bool isFirmwareUpdatePending() const noexcept { return firmwareUpdatePending; }
    FirmwareUpdater* getFirmwareUpdater() noexcept { return firmwareUpdater.get(); }

    // On a close request: whether the app may quit now. While a firmware update
    // is under way (from the chosen image on) it asks first; everything else
    // stops as its Cancel does.
    bool mayQuit();
    static const juce::String quitDuringUpdateText;

    // Asked when a device in update mode appears that the app did not restart
    // into it while no controller is connected: it may be another board's.
    static const juce::String unknownBootloaderText;

    // What the dispatcher delivers (see DeviceMessageHandler).
    void applyPresetDocument (const juce::String& payload) override;
    void applySnapshotList (const juce::String& payload) override;
    void applyMemoryReport (const juce::String& payload) override;
    void applyDeviceInfo (const juce::String& payload) override;
    void applyBankChange (int bank) override;
    void addMidiRow (const juce::String& row) override;
    void addMidiBatch (const MusicalMessageBatch& batch) override;
    void addLogLines (juce::uint64 droppedBefore, const juce::StringArray& rows) override;

    // The session is the one writer of the status models; views read them.
    const DeviceStatus& getDeviceStatus() const noexcept   { return deviceStatus; }
    const MemoryStatus& getMemoryStatus() const noexcept   { return memoryStatus; }
    const PresetSummary& getPresetSummary() const noexcept { return presetSummary; }
    // The lists, as their writers keep them; views read them.
    const ControlList& getControlList() const noexcept     { return presetEdits.getControls(); }
    const SnapshotList& getSnapshotList() const noexcept   { return snapshotLibrarian.getList(); }
    // The writers: the commands that change the lists.
    PresetEditHistory& getPresetEdits() noexcept           { return presetEdits; }
    SnapshotLibrarian& getSnapshotLibrarian() noexcept     { return snapshotLibrarian; }
    Midi& getMidi() noexcept                               { return midi; }

private:
    void timerCallback() override
    {
        if (getTimerInterval() != pollIntervalMs)
            startTimer (pollIntervalMs);
        poll();
    }
    void followControllerPorts();
    void askAboutBootloaderLater();
    void askAboutBootloader();
    void replacePresetDocument (const juce::String& payload);
    void announceStatus();
    void announce (const std::function<void (Listener&)>& callback);
    void launchFirmwareTask (std::unique_ptr<FirmwareUpdater> updater);
    void finishFirmwareTask (const FirmwareUpdateOutcome& outcome);
    void tellUser (const juce::String& text);

    UserDialogs& dialogs;
    DeviceStatus deviceStatus;
    MemoryStatus memoryStatus;
    PresetSummary presetSummary;
    PresetEditHistory presetEdits;
    juce::ListenerList<Listener> listeners;
    Midi midi;   // after everything it delivers to
    SnapshotLibrarian snapshotLibrarian;   // after the link it forgets its waits on
    PresetEditKeeper presetEditKeeper;

    std::optional<Midi::ControllerPorts> portsThatFailed; // as listed when they last failed to open
    hid::HidLayer hidLayer;
    BootloaderOwnership bootloaderOwnership;
    bool askingAboutBootloader = false;
    bool closed = false;
    FirmwareImage firmwareImage;              // checked when chosen, written at the next poll
    juce::String firmwareFilePath;
    bool firmwareUpdatePending = false;
    bool askingToQuit = false;
    FirmwareReturnWatch firmwareReturnWatch;
    std::unique_ptr<FirmwareUpdater> firmwareUpdater; // after hidLayer: it writes through it

    JUCE_DECLARE_WEAK_REFERENCEABLE (DeviceSession)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSession)
};
