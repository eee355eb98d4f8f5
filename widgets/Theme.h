#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The device's six-colour palette, as the upper-case RRGGBB texts that travel
// between the device and the application.
inline const juce::String paletteWhite { "FFFFFF" };
inline const juce::String paletteRed { "F45C51" };
inline const juce::String paletteOrange { "F49500" };
inline const juce::String paletteBlue { "529DEC" };
inline const juce::String paletteGreen { "03A598" };
inline const juce::String palettePurple { "C44795" };

// Button texts and component names by which views dispatch user actions.
inline const juce::String actionSave { "Save" };
inline const juce::String actionRemove { "Remove" };
inline const juce::String actionCancel { "Cancel" };
inline const juce::String controlComponentName { "Control" };
inline const juce::String snapshotComponentName { "Snapshot" };

namespace Theme
{
    // Sets the application-wide colour overrides. Called once on the default
    // look-and-feel, so they reach every component of the kind.
    void applyApplicationColours (juce::LookAndFeel& lookAndFeel);

    // The 256-pixel application icon, decoded from the embedded PNG.
    juce::Image applicationIcon();
}
