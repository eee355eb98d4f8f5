#pragma once

#include <juce_core/juce_core.h>

// A JSON string literal for the text: quotes, backslashes and control
// characters escaped (\n, \r, \t or \u00XX), everything else, non-ASCII
// included, kept as it is. Any thread.
juce::String quoteJson (const juce::String& text);
