#include "demo/DemoUserDialogs.h"

juce::File DemoUserDialogs::chooseFileToOpen (const juce::String& title, const juce::String& patterns)
{
    if (fileToOpen != juce::File())
        return fileToOpen;

    return NativeUserDialogs::chooseFileToOpen (title, patterns);
}
