#include "presets/PresetLoader.h"

PresetLoader::PresetLoader (Midi& midi, const juce::String& text)
    : juce::ThreadWithProgressWindow ("Loading a preset", true, true),
      upload (midi, text)
{
}

PresetLoader::~PresetLoader() = default;

PresetUpload::Outcome PresetLoader::runUpload()
{
    // Cancel only ends the wait for the answer; an upload acknowledged before
    // it still counts as acknowledged.
    runThread (juce::Thread::Priority::normal);
    return outcome.load();
}

void PresetLoader::run()
{
    outcome = upload.run (*this);
}

void PresetLoader::showProgress (double newProgress)
{
    setProgress (newProgress);
}

bool PresetLoader::stopRequested()
{
    return threadShouldExit();
}

void PresetLoader::pause (int milliseconds)
{
    // Wakes early when Cancel stops the thread.
    wait (milliseconds);
}
