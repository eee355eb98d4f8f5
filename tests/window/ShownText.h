#pragma once

#include "tests/window/XClient.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

// What a window shows, read as a user reads it (ImageMagick and tesseract), so a
// test can find the parts of a window whose layout the app does not own, such
// as JUCE's own file dialog, by the words on them. Test thread only.
class ShownText
{
public:
    struct Word
    {
        juce::String text;
        juce::Rectangle<int> bounds;   // in the image's pixels
    };

    // The words the image shows; empty when the tools failed.
    static std::vector<Word> read (const juce::Image& image);

    // Letters and digits only, lower case: how words are compared, so that
    // "file:" and "File" both match "file".
    static juce::String normalised (const juce::String& text);

    // Each reading of the image as one line of text (a label's area), as grey
    // and as black and white; empty when the tools failed.
    static juce::StringArray readLine (const juce::Image& image);

    // Whether a reading of the image as one line is this text, compared normalised.
    static bool showsLine (const juce::Image& image, const juce::String& text);

    // Polls captures of the window until it shows the word; its bounds in the
    // window. Of several, the lowest: buttons sit below lists and messages.
    static std::optional<juce::Rectangle<int>> waitForWord (XClient& x, unsigned long window,
                                                            const juce::String& word, int timeoutMilliseconds);
};
