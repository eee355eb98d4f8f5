#include "device/SuggestedFile.h"

juce::File SuggestedFile::inDocuments (const juce::String& name, const juce::String& fallbackName, const juce::String& extension)
{
    const auto legal = juce::File::createLegalFileName (name.trim()).trim();

    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return folder.getChildFile ((legal.isEmpty() ? fallbackName : legal) + extension);
}
