#pragma once

#include "presets/PresetUpload.h"

#include <mutex>
#include <vector>

// Runs an upload as the progress window does, without the window: the
// sequence on a worker thread while the calling (message) thread keeps the
// message loop going, so the device's answers arrive as in the app. The test
// presses "Cancel" by saying after how many progress steps.
class ThreadedUploadRunner : public PresetUpload::Host
{
public:
    // Cancel once this many estimates have been shown; -1 never.
    int cancelAfterSteps = -1;

    // Real 100 ms pauses, or a token pause that keeps the step logic but not its time.
    bool realPauses = true;

    PresetUpload::Outcome operator() (Midi& midi, const juce::String& text);

    // The progress values shown by the last run, in order.
    std::vector<double> getProgress() const;
    int getRuns() const noexcept { return runs; }

    void showProgress (double progress) override;
    bool stopRequested() override;
    void pause (int milliseconds) override;

private:
    mutable std::mutex lock;
    std::vector<double> progress;
    int steps = 0;
    bool cancelled = false;
    int runs = 0;
};
