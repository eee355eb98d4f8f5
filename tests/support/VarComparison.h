#pragma once

#include <juce_core/juce_core.h>

// Structural comparison of two juce::var trees, types included (int is not
// int64 is not double), object members in order. juce::var's own == compares
// objects by identity and converts between number types, so it cannot tell
// whether two parsers built the same tree.
//
// Any thread.
class VarComparison
{
public:
    enum class Doubles { exact, toFifteenDigits };

    // Empty when equal, otherwise where and how the trees first differ. Doubles
    // compare bit for bit, or, for trees that went through JUCE's writer (which
    // keeps 15 significant digits), to that precision.
    static juce::String difference (const juce::var& a, const juce::var& b, Doubles doubles = Doubles::exact);

    // Levels of nested arrays and objects: 0 for a scalar, 1 for [] or [1].
    static int depth (const juce::var& value);

    // Type name and value, for failure messages.
    static juce::String describe (const juce::var& value);

private:
    static juce::String differenceAt (const juce::String& path, const juce::var& a, const juce::var& b, Doubles doubles);
};
