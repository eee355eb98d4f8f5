#pragma once

#include "app/NativeUserDialogs.h"

#include <optional>

// The demo's dialogs: the app's own, except that, when told a file, every
// "open" chooser answers with it at once, when told a folder, every folder
// chooser does, and when told an answer, every OK / Cancel question gets it.
// Window tests use this to start a long operation without steering a file
// dialog, and to act through the window without its message boxes.
// Message thread only.
class DemoUserDialogs : public NativeUserDialogs
{
public:
    void answerOpenChoosersWith (const juce::File& file) { fileToOpen = file; }
    void answerFolderChoosersWith (const juce::File& folder) { folderToChoose = folder; }
    void answerConfirmationsWith (bool answer) { confirmation = answer; }

    juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns) override;
    juce::File chooseFolder (const juce::String& title, const juce::File& initial) override;
    bool confirm (const juce::String& title, const juce::String& text) override;

private:
    juce::File fileToOpen, folderToChoose;
    std::optional<bool> confirmation;
};
