#pragma once

#include <juce_core/juce_core.h>

// JSON parsing for text that comes from outside. JUCE's parser recurses once per
// nesting level, so text nested deeper than any real document is refused before
// it can exhaust the stack.
class SafeJson
{
public:
    static constexpr int maxNestingDepth = 64;

    // Like juce::JSON::parse (text, result), but fails for text nested deeper than maxNestingDepth.
    static juce::Result parse (const juce::String& text, juce::var& result);

    // The deepest nesting of arrays and objects outside string literals.
    static int nestingDepth (const juce::String& text);
};
