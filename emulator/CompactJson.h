#pragma once

#include <juce_core/juce_core.h>

// JSON on one line without spaces, as the controller's firmware writes it.
// Texts keep their non-ASCII characters as UTF-8; only quotes, backslashes and
// control characters are escaped.
class CompactJson
{
public:
    static juce::String toString (const juce::var& value);

private:
    static void write (juce::String& out, const juce::var& value);
    static void writeText (juce::String& out, const juce::String& text);
};
