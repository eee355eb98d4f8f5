#pragma once

#include "firmware/FirmwareTask.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The modal progress window of a firmware task: its title, what the task is
// doing, a bar and a Cancel button. It only shows the task and passes Cancel
// on; the task says when it is over. The window is modal but nobody waits for
// it: no nested message loop.
//
// Created, used and destroyed on the message thread; the task outlives it.
class FirmwareProgressWindow : private juce::Timer
{
public:
    // Shows at once, titled "Updating firmware", or "Leaving update mode" for
    // the restart command alone.
    explicit FirmwareProgressWindow (FirmwareTask& task);
    ~FirmwareProgressWindow() override;

    juce::AlertWindow* getAlertWindow() const noexcept { return window.get(); }

private:
    void timerCallback() override;

    FirmwareTask& task;
    double shownProgress = 0.0; // read by the bar
    std::unique_ptr<juce::AlertWindow> window;

    JUCE_DECLARE_NON_COPYABLE (FirmwareProgressWindow)
};
