/*
 * Shows the display scale choices in a popup menu. On a choice it stores the scale, applies it to
 * the whole desktop, refits the window the menu came from and saves the settings.
 */
#include "app/DisplayScaleMenu.h"

DisplayScaleMenu::DisplayScaleMenu (AppSettings& s, UserDialogs& d)
    : settings (s), dialogs (d)
{
}

void DisplayScaleMenu::show (juce::Component& button)
{
    // Kept as a SafePointer, so a window that closes while the menu is open reads as null in
    // choose.
    window = button.getTopLevelComponent();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Display scale");

    const auto current = settings.getDisplayScale();
    for (const auto percent : AppSettings::scaleChoices)
        // Item ids start at 1: 0 is the menu's "nothing chosen".
        menu.addItem (percent + 1, AppSettings::scaleName (percent), true, percent == current);

    // The menu is asynchronous: the weak reference makes a choice that arrives after this object
    // is gone do nothing, and a dismissed menu's 0 is ignored.
    juce::WeakReference<DisplayScaleMenu> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [self] (int chosen)
                        {
                            if (self != nullptr && chosen > 0)
                                self->choose (chosen - 1);
                        });
}

void DisplayScaleMenu::choose (int percent)
{
    if (! settings.setDisplayScale (percent))
        return;

    // JUCE keeps a window's size on the screen, so its content would lose room as the scale grows.
    const auto size = window != nullptr ? window->getBounds() : juce::Rectangle<int>();
    // The bounds were read before the new scale is set, in the window's own units, and they are
    // set again afterwards.
    apply (settings);

    if (window != nullptr && ! size.isEmpty())
    {
        const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
        // With no display found, the room is the old size itself, so the size is kept and the
        // window is not moved.
        const auto room = screen != nullptr ? screen->userArea : juce::Rectangle<int> (size.getWidth(), size.getHeight());
        window->setSize (juce::jmin (size.getWidth(), room.getWidth()), juce::jmin (size.getHeight(), room.getHeight()));
        if (screen != nullptr)
            window->setBounds (window->getBounds().constrainedWithin (room));
    }

    // The save comes last, so a failed save still leaves the new scale in effect.
    const auto saved = settings.save();
    if (saved.failed())
        dialogs.showMessage ("Display scale", "The scale applies until the app closes. " + saved.getErrorMessage());
}

void DisplayScaleMenu::apply (const AppSettings& settings)
{
    juce::Desktop::getInstance().setGlobalScaleFactor (AppSettings::scaleFactorFor (settings.getDisplayScale()));
}
