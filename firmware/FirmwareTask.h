#pragma once

#include "firmware/FirmwareUpdateSequence.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>

// One firmware task on a worker thread of its own, without a window: writing
// an image, or only telling the bootloader to restart. The steps themselves
// are FirmwareUpdateSequence's; this gives them a clock, a way to be cancelled,
// and shows how far they have come for a progress window (FirmwareProgressWindow).
//
// Created, started, cancelled and destroyed on the message thread; the worker
// runs the sequence.
class FirmwareTask : private juce::Thread,
                     private FirmwareUpdateSequence::Environment,
                     private juce::AsyncUpdater
{
public:
    // Writes the image (the update-mode request has gone out already, or the bootloader is present).
    FirmwareTask (hid::HidLayer& layer, FirmwareImage image);

    // Sends the restart command only.
    explicit FirmwareTask (hid::HidLayer& layer);

    // Cancels a task still running and waits for the worker, which stops at
    // its next step; onComplete is not called then.
    ~FirmwareTask() override;

    // Starts the worker and returns at once.
    void start();

    // What Cancel does: the sequence stops at its next step and says where.
    void cancel();

    // Any thread: this task writes an image (rather than only leaving update mode).
    bool writesImage() const noexcept { return ! leaveOnly; }

    // Any thread: how far it has come, outside 0..1 while no level is known,
    // and what it is doing.
    double getProgress() const noexcept { return progress.load(); }
    juce::String getStatus() const;

    // Called on the message thread once the worker has ended; the task may be
    // destroyed from inside it.
    std::function<void (const FirmwareUpdateOutcome&)> onComplete;

private:
    void run() override;
    void handleAsyncUpdate() override;

    juce::uint32 now() override;
    void sleep (int milliseconds) override;
    bool shouldStop() override;
    void setProgress (double newProgress) override;
    void setStatus (const juce::String& text) override;

    hid::HidLayer& layer;
    const FirmwareImage image;
    const bool leaveOnly;
    FirmwareUpdateOutcome outcome; // the worker's until it has ended
    std::atomic<double> progress { 0.0 };
    mutable std::mutex statusLock;
    juce::String status;

    JUCE_DECLARE_NON_COPYABLE (FirmwareTask)
};
