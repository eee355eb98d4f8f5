#pragma once

#include "app/NativeUserDialogs.h"

// The demo's dialogs: the app's own, except that, when told a file, every
// "open" chooser answers with it at once. Window tests use this to start a
// long operation without steering a file dialog. Message thread only.
class DemoUserDialogs : public NativeUserDialogs
{
public:
    void answerOpenChoosersWith (const juce::File& file) { fileToOpen = file; }

    juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns) override;

private:
    juce::File fileToOpen;
};
