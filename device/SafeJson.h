#pragma once

#include <juce_core/juce_core.h>

// JSON parsing for text that comes from outside. JUCE's parser recurses once per
// nesting level, so text nested deeper than any real document is refused before
// it can exhaust the stack. JUCE also reads a \uXXXX surrogate pair as two
// separate characters; here the strings get the one character the pair stands
// for, and a lone surrogate becomes U+FFFD, so every string is valid UTF-8.
class SafeJson
{
public:
    static constexpr int maxNestingDepth = 64;

    // Like juce::JSON::parse (text, result), but fails for text nested deeper than
    // maxNestingDepth, and joins escaped surrogate pairs in string values.
    static juce::Result parse (const juce::String& text, juce::var& result);

    // The text with each surrogate pair joined and each lone surrogate replaced.
    static juce::String joinSurrogatePairs (const juce::String& text);

    // The deepest nesting of arrays and objects outside string literals.
    static int nestingDepth (const juce::String& text);

private:
    static void joinSurrogatePairsIn (juce::var& value);
};
