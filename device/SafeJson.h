#pragma once

#include <juce_core/juce_core.h>

// The one JSON reader for text that comes from outside: device payloads and the
// files the app reads. It never recurses on its input, so any nesting is safe
// to hand it, and deeper than maxNestingDepth is refused.
//
// What it accepts and builds matches what the records were written against:
// - the text must start (after white space) with an object or an array, and
//   text after that first value is ignored (a device may add a zero byte or a
//   line break); an empty or all-white-space text is read as void;
// - integers whose magnitude fits in 31 bits become int, other integers int64,
//   integers beyond 64 bits and everything with a fraction or exponent double;
// - null becomes void, objects DynamicObject (later duplicate keys win),
//   arrays Array<var>.
// Unlike JUCE's own parser it reads strict JSON only: no single quotes, no
// trailing commas, no leading zeros. Numbers too large for a double and strings
// holding U+0000 (which a juce::String cannot hold) fail the whole text;
// members with an empty name (no juce::Identifier can name them) are skipped.
//
// Any thread: the reader keeps no state between calls.
class SafeJson
{
public:
    static constexpr int maxNestingDepth = 64;

    // Parses text into result. On failure result is void and the Result says why.
    static juce::Result parse (const juce::String& text, juce::var& result);
};
