#pragma once

#include "app/Platform.h"
#include "device/DeviceMessageHandler.h"
#include "device/DeviceStatus.h"
#include "device/MemoryStatus.h"
#include "device/Midi.h"
#include "device/PresetSummary.h"
#include "firmware/BootloaderOwnership.h"
#include "firmware/FirmwareUpdateFlow.h"
#include "firmware/HidLayer.h"
#include "presets/PresetEditHistory.h"
#include "presets/PresetEditKeeper.h"
#include "snapshots/SnapshotLibrarian.h"

#include <optional>

// The app's side of one controller, without a window: the MIDI link, what the
// controller has told (status, memory, preset, controls, snapshots), the
// poll that finds it, every rule for when to read something again,
// and the firmware update's link to all that (the update itself is
// FirmwareUpdateFlow's). Views listen and ask; they hold no device state.
//
// Sits in app/ rather than device/ because it owns the writers of the preset
// and snapshot models, which belong to the layers above device/: every
// document the controller sends goes through the model's one writer.
//
// Everything here runs on the message thread.
class DeviceSession : public DeviceMessageHandler,
                      private juce::Timer,
                      private FirmwareUpdateFlow::Host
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
        virtual void midiBatchArrived (const MusicalMessageBatch& /*batch*/) {}
        virtual void logLinesArrived (juce::uint64 /*droppedBefore*/, const juce::StringArray& /*rows*/) {}
        virtual void controlFramesArrived (ControlFrameRecorder::Taken& /*taken*/) {}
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
    bool canSend() const override;

    // The firmware update the firmware panel's buttons start; the poll starts
    // its tasks and watches for the controller's return.
    FirmwareUpdateFlow& getFirmwareUpdate() noexcept { return firmwareUpdate; }

    // On a close request: whether the app may quit now. While a firmware update
    // is under way (from the chosen image on) it asks first; everything else
    // stops as its Cancel does.
    bool mayQuit() { return firmwareUpdate.mayQuit(); }

    // Asked when a device in update mode appears that the app did not restart
    // into it while no controller is connected: it may be another board's.
    static const juce::String unknownBootloaderText;

    // What the dispatcher delivers (see DeviceMessageHandler).
    void applyPresetDocument (const juce::String& payload) override;
    void applySnapshotList (const juce::String& payload) override;
    void applyMemoryReport (const juce::String& payload) override;
    void applyDeviceInfo (const juce::String& payload) override;
    void applyBankChange (int bank) override;
    void addMidiBatch (const MusicalMessageBatch& batch) override;
    void addLogLines (juce::uint64 droppedBefore, const juce::StringArray& rows) override;
    void addControlFrames (ControlFrameRecorder::Taken& taken) override;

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
    void announceStateChange();
    void announceStatus();
    void announce (const std::function<void (Listener&)>& callback);

    // What the firmware update asks of the link and the user.
    void requestUpdateMode() override { midi.requestUpdateMode(); }
    void firmwareTaskStarting() override;
    juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns) override;
    void showMessage (const juce::String& title, const juce::String& text) override;
    bool ask (const juce::String& title, const juce::String& text,
              const juce::String& acceptText, const juce::String& declineText) override;

    UserDialogs& dialogs;
    DeviceStatus deviceStatus;
    DeviceStatus::State announcedState = DeviceStatus::disconnected;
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
    FirmwareUpdateFlow firmwareUpdate { *this, hidLayer, bootloaderOwnership }; // after what it uses: its tasks write through hidLayer

    JUCE_DECLARE_WEAK_REFERENCEABLE (DeviceSession)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSession)
};
