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

    // The chosen folder, starting from `initial`, or juce::File() when the user cancelled.
    virtual juce::File chooseFolder (const juce::String& title, const juce::File& initial) = 0;

    // A message with a single OK button.
    virtual void showMessage (const juce::String& title, const juce::String& text) = 0;

    // OK / Cancel; true for OK.
    virtual bool confirm (const juce::String& title, const juce::String& text) = 0;

    // A question with two buttons of the given texts; true for the first.
    virtual bool ask (const juce::String& title, const juce::String& text,
                      const juce::String& acceptText, const juce::String& declineText) = 0;
};
