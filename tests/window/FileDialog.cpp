/*
 * Drives a JUCE file dialog by what it shows on screen. open must come first: it finds the window
 * by title and reads its words once into shown, and each other method returns false while no
 * window is known. find picks among those words, enterFileName clicks to the right of the "file:"
 * label and types, and press clicks a button's word, reading the screen again only for a word not
 * yet seen. waitUntilClosed polls the window's title.
 */
#include "tests/window/FileDialog.h"
#include "tests/window/ShownText.h"
#include "tests/window/WindowTestSupport.h"

namespace
{
    constexpr int partTimeoutMs = 10000;
}

FileDialog::FileDialog (XClient& client, const juce::String& displayName)
    : x (client), display (displayName)
{
}

bool FileDialog::open (const juce::String& title, int timeoutMilliseconds)
{
    // The window is stored even when the label never shows, so press and waitUntilClosed can still
    // use it.
    window = x.waitForWindow (title, timeoutMilliseconds);
    if (! window)
        return false;

    // The parts do not move while the dialog is open: one reading serves them all.
    const bool labelShown = WindowTestSupport::waitFor ([this]
    {
        // The words are read again on each poll, so shown holds the reading in which "file:" was
        // first found.
        shown = ShownText::read (x.capture (*window));
        return find ("file:").has_value();
    }, timeoutMilliseconds);

    if (! labelShown)
        WindowTestSupport::saveScreenshot (x.capture (*window), "file-dialog-unread");
    return labelShown;
}

std::optional<juce::Rectangle<int>> FileDialog::find (const juce::String& word) const
{
    // Of several, the lowest: the buttons and the box sit below the file list.
    std::optional<juce::Rectangle<int>> found;
    for (const auto& w : shown)
        if (ShownText::normalised (w.text) == ShownText::normalised (word) && (! found || w.bounds.getY() > found->getY()))
            found = w.bounds;
    return found;
}

bool FileDialog::enterFileName (const juce::String& text)
{
    const auto label = find ("file:");
    if (! window || ! label)
        return false;

    // The box starts right of its label, on the same line.
    const juce::Point<int> inBox { label->getRight() + 3 * label->getHeight(), label->getCentreY() };
    return WindowTestSupport::click (display, *window, inBox)
        && WindowTestSupport::runOnDisplay (display, "xdotool key ctrl+a").first == 0
        && WindowTestSupport::runOnDisplay (display, "xdotool type --delay 10 " + text.quoted ('\'')).first == 0;
}

bool FileDialog::press (const juce::String& buttonWord)
{
    if (! window)
        return false;

    auto button = find (buttonWord);
    if (! button)
        button = ShownText::waitForWord (x, *window, buttonWord, partTimeoutMs);
    return button.has_value() && WindowTestSupport::click (display, *window, button->getCentre());
}

bool FileDialog::waitUntilClosed (int timeoutMilliseconds)
{
    return window.has_value()
        && WindowTestSupport::waitFor ([this] { return x.getTitle (*window).isEmpty(); }, timeoutMilliseconds);
}
