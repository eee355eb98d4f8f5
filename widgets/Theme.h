#pragma once

#include "protocol/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The controller's palette (see Palette) by name, for the views.
inline const juce::String paletteWhite { Palette::entries[Palette::white].hex };
inline const juce::String paletteRed { Palette::entries[Palette::red].hex };
inline const juce::String paletteOrange { Palette::entries[Palette::orange].hex };
inline const juce::String paletteBlue { Palette::entries[Palette::blue].hex };
inline const juce::String paletteGreen { Palette::entries[Palette::green].hex };
inline const juce::String palettePurple { Palette::entries[Palette::purple].hex };

// The editor buttons' texts and the tiles' component names, by which tests and
// the demo's screen report find them; views take presses through callbacks.
inline const juce::String actionSave { "Save" };
inline const juce::String actionRemove { "Remove" };
inline const juce::String actionCancel { "Cancel" };
inline const juce::String controlComponentName { "Control" };
inline const juce::String snapshotComponentName { "Snapshot" };

namespace Theme
{
    // The accent: buttons that are on, progress and the memory bar.
    inline const juce::Colour accent { 0xFFFFA500 };
    // The status panels' secondary lines.
    inline const juce::Colour secondaryText { 0xFF778899 };

    // A place that differs between a backup and the controller: a badge over
    // its cell. The fill stands out on dark backgrounds and the outline on
    // light ones, so the mark shows over either and over any tile colour.
    inline const juce::Colour differenceFill { 0xFFFFD400 };
    inline const juce::Colour differenceText { 0xFF000000 };
    inline const juce::Colour differenceOutline { 0xFF000000 };

    // Sets the application-wide colour overrides. Called once on the default
    // look-and-feel, so they reach every component of the kind.
    void applyApplicationColours (juce::LookAndFeel& lookAndFeel);

    // The 256-pixel application icon, decoded from the embedded PNG.
    juce::Image applicationIcon();
}
