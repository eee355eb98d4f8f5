/*
 * Drives one PresetUpload from a timer, with an optional modal progress window, and reports its
 * end once through onEnd. The upload's own end and Cancel both lead to finish, which the ended
 * flag keeps to a single run.
 */
#include "presets/PresetLoader.h"

namespace
{
    // The Cancel button's result; the window is closed elsewhere with 0, which the modal callback
    // ignores.
    constexpr int cancelResult = 1;
}

PresetLoader::PresetLoader (Midi& midi, const juce::String& text, bool showWindow, std::function<void (Result)> whenEnded)
    : upload (midi, text), onEnd (std::move (whenEnded))
{
    upload.onEnd = [this] { finish(); };

    if (showWindow)
    {
        window = std::make_unique<juce::AlertWindow> ("Loading a preset", juce::String(), juce::MessageBoxIconType::NoIcon);
        window->addProgressBarComponent (shownProgress);
        window->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));
        window->setEscapeKeyCancels (false);

        // Cancel arrives through the modal callback, at once; nothing waits here.
        window->enterModalState (true, juce::ModalCallbackFunction::create (
            [safeWindow = juce::Component::SafePointer<juce::Component> (window.get()), this] (int result)
            {
                if (safeWindow != nullptr && result == cancelResult)
                    cancel();
            }), false);
    }

    // The timer starts before the upload, so an upload that ends inside start still has its timer
    // stopped by finish.
    startTimer (PresetUpload::pollIntervalMs);
    upload.start();
}

PresetLoader::~PresetLoader()
{
    stopTimer();
    // Set first, so cancel and finish do nothing from here on and onEnd is never called.
    ended = true;
    upload.cancel();

    if (window != nullptr && window->isCurrentlyModal (false))
        window->exitModalState (0);
}

void PresetLoader::cancel()
{
    if (ended)
        return;

    // The upload's cancel only records the outcome, so the end is reported from here.
    upload.cancel();
    finish();
}

void PresetLoader::timerCallback()
{
    upload.poll();

    if (! ended)
    {
        shownProgress = upload.getProgress();
        if (window != nullptr)
            window->repaint();
    }
}

void PresetLoader::finish()
{
    if (ended)
        return;

    ended = true;
    stopTimer();

    if (window != nullptr)
    {
        if (window->isCurrentlyModal (false))
            window->exitModalState (0);
        window->setVisible (false);
    }

    // Copies: the callback may destroy this loader.
    const Result result { upload.getOutcome(), upload.isSendUnfinished() };

    if (auto callback = onEnd)
        callback (result);
}
