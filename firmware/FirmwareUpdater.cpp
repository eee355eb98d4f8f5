/*
 * Gives FirmwareUpdateSequence its Environment: the worker's clock, sleeps that end on Cancel, and
 * the window's bar and status. run() picks writing or leaving by leaveOnly and stores the outcome,
 * which threadComplete hands to onComplete on the message thread.
 */
#include "firmware/FirmwareUpdater.h"

FirmwareUpdater::FirmwareUpdater (hid::HidLayer& layerToUse, FirmwareImage imageToWrite)
    : juce::ThreadWithProgressWindow ("Updating firmware", true, true),
      layer (layerToUse), image (std::move (imageToWrite)), leaveOnly (false)
{
}

FirmwareUpdater::FirmwareUpdater (hid::HidLayer& layerToUse)
    : juce::ThreadWithProgressWindow ("Leaving update mode", true, true),
      layer (layerToUse), leaveOnly (true)
{
}

FirmwareUpdater::~FirmwareUpdater()
{
    // Waits up to ten seconds for run() to return before the members it uses are destroyed.
    stopThread (10000);
}

void FirmwareUpdater::run()
{
    FirmwareUpdateSequence sequence (layer, *this);
    outcome = leaveOnly ? sequence.leaveUpdateMode() : sequence.writeImage (image);
}

void FirmwareUpdater::threadComplete (bool)
{
    // Copies: the callback may destroy this object, outcome included.
    const auto result = outcome;

    // The callback is copied as well, so it stays alive while it destroys this object.
    if (auto callback = onComplete)
        callback (result);
}

juce::uint32 FirmwareUpdater::now()
{
    return juce::Time::getMillisecondCounter();
}

void FirmwareUpdater::sleep (int milliseconds)
{
    // In slices, so that Cancel is noticed quickly.
    const auto start = now();

    while (! threadShouldExit())
    {
        // Unsigned subtraction keeps the elapsed time right across the counter's wrap. Example: a
        // 525 ms pause is waited as about 27 slices of up to 20 ms.
        const auto left = milliseconds - (int) (now() - start);

        if (left <= 0)
            break;

        wait (juce::jmin (left, 20));
    }
}

bool FirmwareUpdater::shouldStop()
{
    return threadShouldExit();
}

void FirmwareUpdater::setProgress (double newProgress)
{
    shownProgress = newProgress;
    juce::ThreadWithProgressWindow::setProgress (newProgress);
}

void FirmwareUpdater::setStatus (const juce::String& text)
{
    setStatusMessage (text);
}
