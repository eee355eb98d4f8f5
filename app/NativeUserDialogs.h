/*
 * Implements the UserDialogs seam with real modal dialogs, so views reach the system's choosers
 * and JUCE's message boxes while tests answer through their own implementation.
 */
#pragma once

#include "widgets/UserDialogs.h"

// The system's file choosers and JUCE's modal message boxes.
class NativeUserDialogs : public UserDialogs
{
public:
    juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns) override;
    juce::File chooseFileToSave (const juce::String& title, const juce::String& patterns,
                                 const juce::File& suggestion) override;
    // Starts at the nearest existing ancestor when initial does not exist yet.
    juce::File chooseFolder (const juce::String& title, const juce::File& initial) override;
    void showMessage (const juce::String& title, const juce::String& text) override;
    bool confirm (const juce::String& title, const juce::String& text) override;
    bool ask (const juce::String& title, const juce::String& text,
              const juce::String& acceptText, const juce::String& declineText) override;
};
