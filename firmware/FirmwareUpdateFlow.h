#pragma once

#include "firmware/BootloaderOwnership.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareReturnWatch.h"
#include "firmware/FirmwareTask.h"
#include "firmware/HidLayer.h"

#include <memory>

class FirmwareProgressWindow;

// A firmware update as the user goes through it: the image chosen and checked
// before the controller is touched, the update-mode request, the task
// (FirmwareTask) started at the next poll behind its progress window
// (FirmwareProgressWindow), the restart command alone, the wait for the
// controller to come back, and what the user is told at each end.
//
// The MIDI link and the dialogs are the host's. So are the HID layer and the
// bootloader's ownership, which the host's poll keeps up to date; the flow's
// tasks write through the one and tell the other when a restart is asked for.
// Everything here runs on the message thread.
class FirmwareUpdateFlow
{
public:
    // What the flow needs of the app around it.
    class Host
    {
    public:
        virtual ~Host() = default;

        // Whether a request can reach the controller over MIDI now.
        virtual bool canSend() const = 0;
        // Tells the controller to restart into its bootloader.
        virtual void requestUpdateMode() = 0;
        // A task is about to start: the controller leaves (or has left) the MIDI
        // system, and shows as in update mode meanwhile.
        virtual void firmwareTaskStarting() = 0;

        // The user, as the app's dialogs ask: the chosen file (juce::File() when
        // cancelled), a message, a question (true for the first button). Each
        // returns once the user has answered.
        virtual juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns) = 0;
        virtual void showMessage (const juce::String& title, const juce::String& text) = 0;
        virtual bool ask (const juce::String& title, const juce::String& text,
                          const juce::String& acceptText, const juce::String& declineText) = 0;
    };

    // All three outlive the flow.
    FirmwareUpdateFlow (Host& host, hid::HidLayer& layer, BootloaderOwnership& ownership);
    // Ends a task still running, as stop() does.
    ~FirmwareUpdateFlow();

    // "Update": choose and check an image, then (unless the bootloader is there
    // already) send the update-mode request; the next poll starts the update.
    // Nothing while an update is pending or a task runs.
    void selectImage();

    // "Leave update mode": the restart command alone, to a controller in update
    // mode. Nothing while an update is pending or a task runs.
    void leaveUpdateMode();

    // From the host's poll. The first starts the update whose image was chosen
    // since the last poll; the second, after a task, tells the user once the
    // controller has reported its version again, or how things stand when it
    // has not within FirmwareReturnWatch::timeLimitMs.
    void startPendingUpdate();
    void checkReturn (bool controllerReported, const juce::String& versionText, bool bootloaderPresent);

    // On a close request: whether the app may quit now. While an image is on its
    // way (from the chosen image on) it asks first.
    bool mayQuit();
    static const juce::String quitDuringUpdateText;

    // Ends a task still running, without a word to the user.
    void stop();

    bool isTaskRunning() const noexcept   { return task != nullptr; }
    bool isUpdatePending() const noexcept { return updatePending; }
    // The running task and its window, or nothing.
    const FirmwareTask* getTask() const noexcept                { return task.get(); }
    FirmwareProgressWindow* getProgressWindow() const noexcept { return progressWindow.get(); }

    // Tasks show their progress window; tests without a display turn it off.
    bool showProgressWindow = true;

private:
    void launch (std::unique_ptr<FirmwareTask> newTask);
    void finish (const FirmwareUpdateOutcome& outcome);
    void tellLater (const juce::String& text);

    Host& host;
    hid::HidLayer& layer;
    BootloaderOwnership& ownership;

    FirmwareImage image;                  // checked when chosen, written at the next poll
    juce::String imagePath;
    bool updatePending = false;
    bool askingToQuit = false;
    FirmwareReturnWatch returnWatch;
    std::unique_ptr<FirmwareTask> task;
    std::unique_ptr<FirmwareProgressWindow> progressWindow; // shows the task: goes first

    JUCE_DECLARE_WEAK_REFERENCEABLE (FirmwareUpdateFlow)
    JUCE_DECLARE_NON_COPYABLE (FirmwareUpdateFlow)
};
