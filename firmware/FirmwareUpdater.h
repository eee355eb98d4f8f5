#pragma once

#include "firmware/FirmwareUpdateSequence.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

// The modal progress window and worker thread of a firmware task: writing an
// image, or only telling the bootloader to restart. The steps themselves are
// FirmwareUpdateSequence's; this only gives them a clock, a Cancel button and a bar.
//
// Created, launched and destroyed on the message thread; run() is the worker.
class FirmwareUpdater : public juce::ThreadWithProgressWindow,
                        private FirmwareUpdateSequence::Environment
{
public:
    // Writes the image (the update-mode request has gone out already, or the bootloader is present).
    FirmwareUpdater (hid::HidLayer& layer, FirmwareImage image);

    // Sends the restart command only.
    explicit FirmwareUpdater (hid::HidLayer& layer);

    ~FirmwareUpdater() override;

    void run() override;

    // Any thread: this task writes an image (rather than only leaving update mode).
    bool writesImage() const noexcept { return ! leaveOnly; }

    // Called on the message thread once the window has closed; the updater may
    // be destroyed from inside it.
    std::function<void (const FirmwareUpdateOutcome&)> onComplete;

    const FirmwareUpdateOutcome& getOutcome() const noexcept { return outcome; }

    // What the bar shows; any thread.
    double getProgress() const noexcept { return shownProgress.load(); }

private:
    void threadComplete (bool userPressedCancel) override;

    juce::uint32 now() override;
    void sleep (int milliseconds) override;
    bool shouldStop() override;
    void setProgress (double newProgress) override;
    void setStatus (const juce::String& text) override;

    hid::HidLayer& layer;
    const FirmwareImage image;
    const bool leaveOnly;
    FirmwareUpdateOutcome outcome;
    std::atomic<double> shownProgress { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (FirmwareUpdater)
};
