#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

// The app's own settings, which are not the controller's: the library folder,
// the main window's place and size, and the display scale. Kept in a
// juce::PropertiesFile's XML form in the platform's usual place for
// application settings (or a file the demo and the tests name), and written
// through the checked write only. A missing, unreadable or foreign file gives
// the defaults; deleting it is always safe. Owned by the application object,
// handed by reference to what needs it. Message thread only.
class AppSettings
{
public:
    // Auto leaves the scale to JUCE; the others are percentages.
    static constexpr int autoScale = 0;
    static constexpr int scaleChoices[] = { autoScale, 100, 125, 150, 175, 200 };

    // Larger files, or ones with more elements, are not settings this app wrote.
    static constexpr juce::int64 maximumFileBytes = 64 * 1024;
    static constexpr int maximumElements = 256;

    // Reads the file now; what is missing or not understood keeps its default.
    explicit AppSettings (const juce::File& file);

    // Where the app keeps its settings for this user.
    static juce::File defaultFile();

    const juce::File& getFile() const noexcept { return file; }

    // Writes every setting to the file through the checked write; on failure the
    // file stays as it was and the result says why.
    juce::Result save();

    // A "Quorvelium" folder in the user's documents until another is chosen.
    juce::File getLibraryFolder() const;
    // Whether the user chose a library folder (else the platform's default holds).
    bool hasChosenLibraryFolder() const;
    void setLibraryFolder (const juce::File& folder);
    static juce::File defaultLibraryFolder();

    // The main window's last place and size, if one was kept.
    std::optional<juce::Rectangle<int>> getWindowBounds() const;
    void setWindowBounds (juce::Rectangle<int> bounds);

    // Where a kept window goes on these screens' usable areas: the kept place
    // when its title bar's middle is on one of them, made to fit that screen;
    // nothing when it is on none (the window then takes its default place).
    static std::optional<juce::Rectangle<int>> placeOnScreens (juce::Rectangle<int> kept,
                                                               const juce::Array<juce::Rectangle<int>>& screenAreas);

    // One of scaleChoices; anything else kept in the file reads as autoScale.
    int getDisplayScale() const;
    // False, changing nothing, for a value that is not one of scaleChoices.
    bool setDisplayScale (int percent);

    // The factor for juce::Desktop::setGlobalScaleFactor: 1 for Auto.
    static float scaleFactorFor (int percent);
    static juce::String scaleName (int percent);

private:
    juce::File file;
    juce::PropertiesFile properties;

    JUCE_DECLARE_NON_COPYABLE (AppSettings)
};
