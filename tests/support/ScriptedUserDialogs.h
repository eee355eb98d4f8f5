#pragma once

#include "widgets/UserDialogs.h"

#include <deque>

// Answers the app's questions from queues a test fills, and records every
// question asked. An empty queue answers "cancelled" (no file, not confirmed).
class ScriptedUserDialogs : public UserDialogs
{
public:
    struct Question
    {
        juce::String kind; // "open", "save", "folder", "message", "confirm" or "ask"
        juce::String title;
        juce::String text;  // the message, or the chooser's file patterns
        juce::StringArray buttons; // an "ask"'s two buttons
        juce::File suggestion;     // the file a save chooser offered first, or where a folder chooser started
    };

    std::deque<juce::File> filesToOpen;
    std::deque<juce::File> filesToSave;
    std::deque<juce::File> foldersToChoose;
    std::deque<bool> confirmations; // answers to "confirm" and "ask"
    std::vector<Question> asked;

    juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns) override;
    juce::File chooseFileToSave (const juce::String& title, const juce::String& patterns,
                                 const juce::File& suggestion) override;
    juce::File chooseFolder (const juce::String& title, const juce::File& initial) override;
    void showMessage (const juce::String& title, const juce::String& text) override;
    bool confirm (const juce::String& title, const juce::String& text) override;
    bool ask (const juce::String& title, const juce::String& text,
              const juce::String& acceptText, const juce::String& declineText) override;

    // The texts of the messages shown so far, in order.
    juce::StringArray messages() const;
};
