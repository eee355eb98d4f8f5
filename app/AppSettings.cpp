/*
 * Keeps the app's settings in a JUCE PropertiesFile. The file is read only when the object is
 * built and written only by save(), which turns the properties into XML and replaces the file
 * through CheckedFileWrite. Before anything is parsed, the constructor checks the file's size and
 * its count of '<' bytes, so an oversized or heavily nested file is never read and every setting
 * keeps its default. Each getter checks the stored text itself and falls back to a default, or to
 * nothing, so a hand-edited value never reaches the window or the desktop scale.
 */
#include "app/AppSettings.h"
#include "library/LibraryFolder.h"
#include "device/CheckedFileWrite.h"

#include <algorithm>
#include <iterator>

namespace
{
    const char* const libraryKey = "libraryFolder";
    const char* const windowKey = "windowBounds";
    const char* const scaleKey = "displayScale";

    // Used both to build the PropertiesFile and, outside Linux and BSD, to find the default file,
    // so the folder, suffix and format agree in both places.
    juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Quorvelium";
        options.folderName = "Quorvelium";
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // Saved only through save(): PropertiesFile would write the file in place.
        options.millisecondsBeforeSaving = -1;
        options.doNotSave = true;
        return options;
    }

    // Whether the file is small and plain enough to be read as settings: the XML
    // reader goes down nested elements by recursion, so a file full of them
    // (corrupted, or not ours) must not reach it.
    bool looksReadable (const juce::File& file)
    {
        if (! file.existsAsFile())
            return false;

        // The size is checked before loading, so a huge file is never read into memory.
        if (file.getSize() > AppSettings::maximumFileBytes)
            return false;

        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return false;

        const auto* begin = static_cast<const char*> (bytes.getData());
        // Every '<' byte is counted, so an element with a closing tag counts twice; more than
        // maximumElements of them and the file is refused.
        const auto elements = std::count (begin, begin + bytes.getSize(), '<');
        return elements <= AppSettings::maximumElements;
    }
}

AppSettings::AppSettings (const juce::File& settingsFile)
    : file (settingsFile),
      // A file that is not read is as good as none: every setting keeps its default.
      properties (looksReadable (settingsFile) ? settingsFile : juce::File(), settingsOptions())
{
}

juce::File AppSettings::defaultFile()
{
   #if JUCE_LINUX || JUCE_BSD
    // PropertiesFile would put it straight into the home folder; the desktops' place is the configuration folder.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An unset, empty or relative XDG_CONFIG_HOME falls back to ~/.config, so the file never lands
    // beside the working directory.
    const auto base = juce::File::isAbsolutePath (configured) ? juce::File (configured) : juce::File ("~/.config");
    return base.getChildFile ("Quorvelium").getChildFile ("Quorvelium.settings");
   #else
    return settingsOptions().getDefaultFile();
   #endif
}

juce::Result AppSettings::save()
{
    // Every property becomes a child of one PROPERTIES element in the text that is written.
    const auto xml = properties.createXml ("PROPERTIES");
    if (xml == nullptr)
        return juce::Result::fail ("The settings could not be put into words.");

    // createDirectory also succeeds when the folder is already there, so this fails only when the
    // folder cannot be made.
    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("The folder " + file.getParentDirectory().getFullPathName() + " could not be made.");

    // The whole text replaces the file through CheckedFileWrite, and that call's own error message
    // is kept after the path in the failure.
    const auto written = CheckedFileWrite::replaceWithText (file, xml->toString());
    if (written.failed())
        return juce::Result::fail ("The settings could not be saved as " + file.getFullPathName() + ". "
                                   + written.getErrorMessage());
    return written;
}

juce::File AppSettings::defaultLibraryFolder()
{
    return LibraryFolder::defaultLocation();
}

juce::File AppSettings::getLibraryFolder() const
{
    // A stored path that is empty or relative counts as no choice, so the default folder comes
    // back instead of a File built from that text.
    return hasChosenLibraryFolder() ? juce::File (properties.getValue (libraryKey)) : defaultLibraryFolder();
}

bool AppSettings::hasChosenLibraryFolder() const
{
    // juce::File takes only full paths.
    return juce::File::isAbsolutePath (properties.getValue (libraryKey));
}

void AppSettings::setLibraryFolder (const juce::File& folder)
{
    properties.setValue (libraryKey, folder.getFullPathName());
}

std::optional<juce::Rectangle<int>> AppSettings::getWindowBounds() const
{
    // The value is what setWindowBounds stored, Rectangle::toString's "x y w h" form; runs of
    // spaces leave empty tokens, which are removed, so "10  20 800 540" still gives four.
    auto numbers = juce::StringArray::fromTokens (properties.getValue (windowKey), " ", {});
    numbers.removeEmptyStrings();
    if (numbers.size() != 4)
        return std::nullopt;

    int values[4] {};
    for (int i = 0; i < 4; ++i)
    {
        const auto& n = numbers[i];
        // One leading minus is allowed, then one to six digits, so each value lies within ±999999
        // and getIntValue cannot overflow; "--5", "12a" or "1234567" rejects the whole rectangle.
        const auto digits = n.startsWithChar ('-') ? n.substring (1) : n;
        if (digits.isEmpty() || digits.length() > 6 || ! digits.containsOnly ("0123456789"))
            return std::nullopt;
        values[i] = n.getIntValue();
    }

    // Only the width and height must be positive: "-40 10 800 540" is kept with its negative
    // place, while "0 0 0 540" gives nothing.
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;

    return juce::Rectangle<int> (values[0], values[1], values[2], values[3]);
}

void AppSettings::setWindowBounds (juce::Rectangle<int> bounds)
{
    properties.setValue (windowKey, bounds.toString());
}

std::optional<juce::Rectangle<int>> AppSettings::placeOnScreens (juce::Rectangle<int> kept,
                                                                 const juce::Array<juce::Rectangle<int>>& screenAreas)
{
    // Where the user would grab the window to move it.
    const juce::Point<int> titleBar { kept.getCentreX(), kept.getY() + 10 };

    // Screens are tried in the given order, and the first whose area holds the title bar point is
    // used.
    for (const auto& area : screenAreas)
    {
        if (! area.contains (titleBar))
            continue;

        // A screen smaller than the window (its resolution changed) gets it fitted.
        const auto size = kept.withWidth (juce::jmin (kept.getWidth(), area.getWidth()))
                              .withHeight (juce::jmin (kept.getHeight(), area.getHeight()));
        // constrainedWithin moves the shrunk rectangle inside the area: kept (100, 50, 2000, 1200)
        // on area (0, 0, 1920, 1080) has its point at (1100, 60), is cut to 1920 by 1080 and moves
        // to (0, 0).
        return size.constrainedWithin (area);
    }

    return std::nullopt;
}

int AppSettings::getDisplayScale() const
{
    const auto text = properties.getValue (scaleKey);
    // Only up to three digits and nothing else pass, so a negative or very long value never
    // reaches getIntValue; "130" parses but is not a choice, and it too gives autoScale.
    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return autoScale;

    const auto percent = text.getIntValue();
    return std::find (std::begin (scaleChoices), std::end (scaleChoices), percent) != std::end (scaleChoices) ? percent : autoScale;
}

bool AppSettings::setDisplayScale (int percent)
{
    if (std::find (std::begin (scaleChoices), std::end (scaleChoices), percent) == std::end (scaleChoices))
        return false;

    // Stored as a plain number, which is the form getDisplayScale reads back.
    properties.setValue (scaleKey, percent);
    return true;
}

float AppSettings::scaleFactorFor (int percent)
{
    // 125 gives 1.25; autoScale gives 1, the unscaled factor.
    return percent == autoScale ? 1.0f : (float) percent / 100.0f;
}

juce::String AppSettings::scaleName (int percent)
{
    // 0 shows as "Auto" and 150 as "150 %".
    return percent == autoScale ? juce::String ("Auto") : juce::String (percent) + " %";
}
