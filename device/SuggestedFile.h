#pragma once

#include <juce_core/juce_core.h>

// The file a save dialog offers first: the name made legal for a file (the
// fallback name when nothing is left of it) with its extension, in the user's
// Documents folder, or in the home folder when there is no Documents folder.
// Any thread.
class SuggestedFile
{
public:
    static juce::File inDocuments (const juce::String& name, const juce::String& fallbackName, const juce::String& extension);
};
