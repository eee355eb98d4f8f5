#pragma once

#include "app/AppSettings.h"
#include "widgets/UserDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The "View" button's menu: the display scale, Auto or 100 % to 200 %, for
// desktops where JUCE's own guess is wrong. A choice applies at once to every
// window (juce::Desktop::setGlobalScaleFactor) and is kept in the settings;
// the window the menu was opened from keeps its size in its own units (it
// grows or shrinks on the screen, as far as the screen allows).
// Message thread only.
class DisplayScaleMenu
{
public:
    // Both outlive the menu.
    DisplayScaleMenu (AppSettings& settings, UserDialogs& dialogs);

    // The menu, below the button that opened it; arrow keys and Return choose.
    void show (juce::Component& button);

    // Applies and keeps one of AppSettings::scaleChoices; a failed save is told.
    void choose (int percent);

    // The kept scale, applied; at the start, before any window opens.
    static void apply (const AppSettings& settings);

private:
    AppSettings& settings;
    UserDialogs& dialogs;
    juce::Component::SafePointer<juce::Component> window;   // the one the menu was opened from

    JUCE_DECLARE_WEAK_REFERENCEABLE (DisplayScaleMenu)
    JUCE_DECLARE_NON_COPYABLE (DisplayScaleMenu)
};
