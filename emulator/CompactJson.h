#pragma once

#include <juce_core/juce_core.h>

#include <string>

// JSON on one line without spaces, as the controller's firmware writes it.
// Texts keep their non-ASCII characters as UTF-8; only quotes, backslashes and
// control characters are escaped. Any thread.
class CompactJson
{
public:
    static juce::String toString (const juce::var& value);

private:
    // UTF-8 in a std::string, whose appends do not look for the text's end each time.
    static void write (std::string& out, const juce::var& value);
    static void writeText (std::string& out, const juce::String& text);
    static void append (std::string& out, const juce::String& text);
};
