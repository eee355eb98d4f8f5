#pragma once

#include <juce_core/juce_core.h>

// The text with every character outside ASCII written as a JSON escape:
// \uXXXX, or a surrogate pair of two for characters beyond the Basic
// Multilingual Plane. Inside JSON strings this keeps the meaning of the text,
// and the result contains only bytes below 0x80. A character that UTF-8 cannot
// carry (a lone surrogate or a value beyond U+10FFFF) becomes \ufffd.
juce::String escapeNonAscii (const juce::String& text);
