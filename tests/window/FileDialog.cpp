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
    window = x.waitForWindow (title, timeoutMilliseconds);
    if (! window)
        return false;

    fileLabel = ShownText::waitForWord (x, *window, "file:", timeoutMilliseconds);
    return fileLabel.has_value();
}

bool FileDialog::enterFileName (const juce::String& text)
{
    if (! window || ! fileLabel)
        return false;

    // The box starts right of its label, on the same line.
    const juce::Point<int> inBox { fileLabel->getRight() + 3 * fileLabel->getHeight(), fileLabel->getCentreY() };
    return WindowTestSupport::click (display, *window, inBox)
        && WindowTestSupport::runOnDisplay (display, "xdotool key ctrl+a").first == 0
        && WindowTestSupport::runOnDisplay (display, "xdotool type --delay 10 " + text.quoted ('\'')).first == 0;
}

bool FileDialog::press (const juce::String& buttonWord)
{
    if (! window)
        return false;

    const auto button = ShownText::waitForWord (x, *window, buttonWord, partTimeoutMs);
    return button.has_value() && WindowTestSupport::click (display, *window, button->getCentre());
}

bool FileDialog::waitUntilClosed (int timeoutMilliseconds)
{
    return window.has_value()
        && WindowTestSupport::waitFor ([this] { return x.getTitle (*window).isEmpty(); }, timeoutMilliseconds);
}
