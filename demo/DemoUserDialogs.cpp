/*
 * Each dialog returns its preset answer when one was set and otherwise falls back to the native
 * dialog. A default-constructed File means no file or folder was set.
 */
#include "demo/DemoUserDialogs.h"

juce::File DemoUserDialogs::chooseFileToOpen (const juce::String& title, const juce::String& patterns)
{
    if (fileToOpen != juce::File())
        return fileToOpen;

    return NativeUserDialogs::chooseFileToOpen (title, patterns);
}

juce::File DemoUserDialogs::chooseFolder (const juce::String& title, const juce::File& initial)
{
    if (folderToChoose != juce::File())
        return folderToChoose;

    return NativeUserDialogs::chooseFolder (title, initial);
}

bool DemoUserDialogs::confirm (const juce::String& title, const juce::String& text)
{
    // Tests whether an answer is present, not its value, so a preset "no" is also used.
    if (confirmation.has_value())
        return *confirmation;

    return NativeUserDialogs::confirm (title, text);
}
