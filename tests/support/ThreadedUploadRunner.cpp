/*
 * Runs a PresetUpload on a worker thread while the test thread pumps messages. It also serves as
 * the upload's host: it records progress under a mutex and raises the stop flag once the chosen
 * number of steps is reached.
 */
#include "tests/support/ThreadedUploadRunner.h"
#include "tests/support/MessagePump.h"

#include <atomic>
#include <thread>

PresetUpload::Outcome ThreadedUploadRunner::operator() (Midi& midi, const juce::String& text)
{
    {
        // Reset under the lock, so values from a previous run never mix with this one.
        const std::lock_guard<std::mutex> guard (lock);
        progress.clear();
        steps = 0;
        cancelled = false;
    }

    ++runs;
    PresetUpload upload (midi, text);
    std::atomic<bool> done { false };
    auto outcome = PresetUpload::Outcome::cancelled;

    std::thread worker ([&]
    {
        outcome = upload.run (*this);
        done = true;
    });

    // Waits up to 60 s. join follows either way, so outcome is read only after the worker has
    // finished writing it.
    MessagePump::runUntil ([&] { return done.load(); }, 60000);
    worker.join();
    return outcome;
}

std::vector<double> ThreadedUploadRunner::getProgress() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return progress;
}

void ThreadedUploadRunner::showProgress (double value)
{
    const std::lock_guard<std::mutex> guard (lock);
    progress.push_back (value);

    // Negative values are recorded but not counted as steps. For example, with cancelAfterSteps 2,
    // the values 0.1, -1, 0.5 set cancelled at 0.5.
    if (value >= 0.0)
        ++steps;

    if (cancelAfterSteps >= 0 && steps >= cancelAfterSteps)
        cancelled = true;
}

bool ThreadedUploadRunner::stopRequested()
{
    const std::lock_guard<std::mutex> guard (lock);
    return cancelled;
}

void ThreadedUploadRunner::pause (int milliseconds)
{
    // A 1 ms sleep still yields the worker thread, but spends almost none of the requested time.
    juce::Thread::sleep (realPauses ? milliseconds : 1);
}
