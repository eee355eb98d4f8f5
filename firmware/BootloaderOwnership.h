#pragma once

#include <juce_core/juce_core.h>

#include <map>

// Which of the listed devices with the bootloader's USB identifiers (16C0:0478)
// is the controller's. Other boards' bootloaders use the same pair, so one
// counts as the controller's only when it appeared after the app told the
// controller to restart into it, or when the user said so; one that shows up
// while the controller is connected over MIDI is someone else's.
//
// Plain logic, by device path; everything is called on the message thread.
class BootloaderOwnership
{
public:
    // The app has just told the controller to restart into its bootloader:
    // what is listed now was there before and is not the controller's.
    void restartRequested (const juce::StringArray& listedNow);

    // The wait for the restarted controller's bootloader is over (the task
    // that waited for it has ended).
    void restartOver() noexcept { awaitingRestart = false; }

    // Gone devices are forgotten (a device's path may come back as another's).
    void forgetUnlisted (const juce::StringArray& listedNow);

    // One look at the devices listed now, after the MIDI ports were looked at:
    // gone ones are forgotten, new ones judged.
    void update (const juce::StringArray& listed, bool controllerConnectedOverMidi);

    // The user's answer about a device in `needingAnswer()`.
    void answer (const juce::String& path, bool isTheController);

    bool isControllerBootloaderPresent() const;
    // Devices that appeared with no controller connected and no restart asked for.
    juce::StringArray needingAnswer() const;
    // Every listed device that is not the controller's, those waiting for an answer included.
    juce::StringArray others() const;

private:
    enum class Owner { controller, other, unknown };
    std::map<juce::String, Owner> listed;
    bool awaitingRestart = false;
};
