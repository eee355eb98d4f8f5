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

    // The same name with the date and minute after it ("Snapshots 2026-12-15
    // 14-03.qsn"), the first one not taken (" 2" and on added), in the library
    // folder: made when it is missing, its first use. In Documents (or home)
    // when no folder is given or it cannot be made.
    static juce::File inLibrary (const juce::File& folder, const juce::String& name, const juce::String& fallbackName,
                                 const juce::String& extension, juce::Time when = juce::Time::getCurrentTime());
};
