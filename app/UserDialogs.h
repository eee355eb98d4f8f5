#pragma once

#include <juce_core/juce_core.h>

// The questions the app asks its user: file choosers and message boxes. Views
// reach them through this seam so that tests can answer without a dialog.
// Every operation is called on the message thread and returns once the user
// has answered.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    // The chosen file, or juce::File() when the user cancelled.
    virtual juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns) = 0;
    virtual juce::File chooseFileToSave (const juce::String& title, const juce::String& patterns,
                                         const juce::File& suggestion) = 0;

    // A message with a single OK button.
    virtual void showMessage (const juce::String& title, const juce::String& text) = 0;

    // OK / Cancel; true for OK.
    virtual bool confirm (const juce::String& title, const juce::String& text) = 0;

    // The same question with the confirming button named after what it does
    // ("Quit"); true for that button.
    virtual bool confirmAction (const juce::String& title, const juce::String& text, const juce::String& actionName)
    {
        juce::ignoreUnused (actionName);
        return confirm (title, text);
    }
};
