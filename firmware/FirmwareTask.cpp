/*
 * Runs one FirmwareUpdateSequence on its own thread and acts as its environment: a millisecond
 * clock, cancellable sleeps, a stop flag, an atomic progress value and a status string guarded by
 * a mutex. The worker stores the outcome, and an async update hands it to onComplete on the
 * message thread.
 */
#include "firmware/FirmwareTask.h"

FirmwareTask::FirmwareTask (hid::HidLayer& layerToUse, FirmwareImage imageToWrite)
    : juce::Thread ("Firmware update"), layer (layerToUse), image (std::move (imageToWrite)), leaveOnly (false)
{
}

FirmwareTask::FirmwareTask (hid::HidLayer& layerToUse)
    : juce::Thread ("Firmware update"), layer (layerToUse), leaveOnly (true)
{
}

FirmwareTask::~FirmwareTask()
{
    // Gives the worker up to ten seconds to reach its next step after the exit signal.
    stopThread (10000);
}

void FirmwareTask::start()
{
    startThread (juce::Thread::Priority::normal);
}

void FirmwareTask::cancel()
{
    signalThreadShouldExit();
    // notify wakes a wait inside sleep at once instead of at the end of its slice.
    notify();
}

juce::String FirmwareTask::getStatus() const
{
    const std::lock_guard<std::mutex> guard (statusLock);
    return status;
}

void FirmwareTask::run()
{
    FirmwareUpdateSequence sequence (layer, *this);
    outcome = leaveOnly ? sequence.leaveUpdateMode() : sequence.writeImage (image);
    triggerAsyncUpdate();
}

void FirmwareTask::handleAsyncUpdate()
{
    // The worker is past its last step. Copies: the callback may destroy this task.
    const auto result = outcome;

    if (auto callback = onComplete)
        callback (result);
}

juce::uint32 FirmwareTask::now()
{
    return juce::Time::getMillisecondCounter();
}

void FirmwareTask::sleep (int milliseconds)
{
    // In slices, so that Cancel is noticed quickly.
    const auto start = now();

    while (! threadShouldExit())
    {
        const auto left = milliseconds - (int) (now() - start);

        if (left <= 0)
            break;

        // Waits in slices of at most 20 ms; for example, sleep(50) waits 20, 20, then 10 unless it
        // is woken early.
        wait (juce::jmin (left, 20));
    }
}

bool FirmwareTask::shouldStop()
{
    return threadShouldExit();
}

void FirmwareTask::setProgress (double newProgress)
{
    progress = newProgress;
}

void FirmwareTask::setStatus (const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (statusLock);
    status = text;
}
