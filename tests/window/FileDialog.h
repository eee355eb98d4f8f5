#pragma once

#include "tests/window/ShownText.h"
#include "tests/window/XClient.h"

#include <optional>
#include <vector>

// JUCE's own file dialog (the one used where no desktop dialog is installed),
// opened by the program under test and driven as a user drives it: the dialog
// found by its title, its file box by the "file:" label beside it, its buttons
// by their words, with real pointer clicks and typed keys. Without a window
// manager the keys go to the window under the pointer, so typing follows a
// click into the box. Test thread only.
class FileDialog
{
public:
    FileDialog (XClient& x, const juce::String& display);

    // Waits for the dialog with this title and for its "file:" label to show,
    // and reads where its other words are.
    bool open (const juce::String& title, int timeoutMilliseconds);

    // Clicks into the file box, replaces its text and types this.
    bool enterFileName (const juce::String& text);

    // Clicks the button that shows this word ("Open", "Save", "Cancel").
    bool press (const juce::String& buttonWord);

    // Waits until the dialog's window has gone.
    bool waitUntilClosed (int timeoutMilliseconds);

    std::optional<unsigned long> getWindow() const noexcept { return window; }

private:
    XClient& x;
    juce::String display;
    std::optional<unsigned long> window;
    std::optional<juce::Rectangle<int>> find (const juce::String& word) const;

    std::vector<ShownText::Word> shown;
};
