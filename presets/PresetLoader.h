#pragma once

#include "presets/PresetUpload.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The upload in a modal progress window titled "Loading a preset", with a
// Cancel button. The sequence itself is PresetUpload's; this only gives it the
// window's bar, the Cancel and a worker thread.
class PresetLoader : public juce::ThreadWithProgressWindow,
                     private PresetUpload::Host
{
public:
    // Message thread. The loader listens for the device's answer from here on.
    PresetLoader (Midi& midi, const juce::String& text);
    // Message thread. No answer reaches the loader after this.
    ~PresetLoader() override;

    // Message thread: shows the window, runs the upload and returns when both
    // are over; Cancel gives `cancelled`.
    PresetUpload::Outcome runUpload();

    // The worker.
    void run() override;

private:
    void showProgress (double newProgress) override;
    bool stopRequested() override;
    void pause (int milliseconds) override;

    PresetUpload upload;
    std::atomic<PresetUpload::Outcome> outcome { PresetUpload::Outcome::cancelled };

    JUCE_DECLARE_NON_COPYABLE (PresetLoader)
};
