#pragma once

#include "presets/PresetUpload.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The upload in a progress window titled "Loading a preset", with a Cancel
// button. The sequence itself is PresetUpload's; this only polls it, shows its
// bar and passes Cancel on. The window is modal but nobody waits for it: no
// nested message loop, so quitting the app while it shows simply destroys it.
//
// Created, used and destroyed on the message thread.
class PresetLoader : private juce::Timer
{
public:
    struct Result
    {
        PresetUpload::Outcome outcome;
        bool sendUnfinished; // the port had not taken the whole upload when it ended
    };

    // Starts the upload, in a window when `showWindow`. `onEnd` is called once,
    // when the upload is over or cancelled; the loader may be destroyed in it.
    // Destroying the loader earlier cancels the upload without calling it.
    PresetLoader (Midi& midi, const juce::String& text, bool showWindow, std::function<void (Result)> onEnd);
    ~PresetLoader() override;

    // What the Cancel button does.
    void cancel();

    bool isRunning() const noexcept                 { return ! ended; }
    double getProgress() const noexcept             { return shownProgress; }
    bool isSendUnfinished() const                   { return upload.isSendUnfinished(); }
    juce::Component* getWindow() const noexcept     { return window.get(); }

private:
    void timerCallback() override;
    void finish();

    PresetUpload upload;
    std::function<void (Result)> onEnd;
    double shownProgress = -1.0; // read by the window's bar
    std::unique_ptr<juce::AlertWindow> window;
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLoader)
};
