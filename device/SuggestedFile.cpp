/*
 * Builds suggested save paths. The given name is made legal for a file name, replaced by the
 * fallback when nothing is left of it, and given the extension. inLibrary also adds the date and
 * minute, plus a counter until it finds a free name.
 */
#include "device/SuggestedFile.h"

namespace
{
    juce::String legalName (const juce::String& name, const juce::String& fallbackName)
    {
        // Trimmed on both sides, before and after the illegal characters go, so a name of spaces
        // alone falls back.
        const auto legal = juce::File::createLegalFileName (name.trim()).trim();
        return legal.isEmpty() ? fallbackName : legal;
    }

    juce::File documents()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        if (! folder.isDirectory())
            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        return folder;
    }
}

juce::File SuggestedFile::inDocuments (const juce::String& name, const juce::String& fallbackName, const juce::String& extension)
{
    return documents().getChildFile (legalName (name, fallbackName) + extension);
}

juce::File SuggestedFile::inLibrary (const juce::File& libraryFolder, const juce::String& name, const juce::String& fallbackName,
                                     const juce::String& extension, juce::Time when)
{
    auto folder = libraryFolder;
    // A default File means no folder was given. An existing folder is used as it is and a missing
    // one is created; if creating it fails, Documents is used.
    if (folder == juce::File() || ! (folder.isDirectory() || folder.createDirectory().wasOk()))
        folder = documents();

    // No colon in the time: Windows allows none in a file name.
    const auto base = legalName (name, fallbackName) + " " + when.formatted ("%Y-%m-%d %H-%M");
    auto file = folder.getChildFile (base + extension);
    // Tries " 2" up to " 999"; past that, the last candidate is returned as it stands.
    for (int n = 2; file.exists() && n < 1000; ++n)
        file = folder.getChildFile (base + " " + juce::String (n) + extension);
    return file;
}
