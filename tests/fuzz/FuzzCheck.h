#pragma once

#include "protocol/ProtocolFrame.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

// A property every input must keep. A broken one aborts, so libFuzzer saves the
// input as a crash like any sanitizer report.
#define FUZZ_CHECK(condition, ...)                                                    \
    do                                                                                \
    {                                                                                 \
        if (! (condition))                                                            \
        {                                                                             \
            std::fprintf (stderr, "Property failed at %s:%d: %s\n%s\n", __FILE__,    \
                          __LINE__, #condition,                                       \
                          juce::String (__VA_ARGS__).toRawUTF8());                    \
            std::abort();                                                             \
        }                                                                             \
    } while (false)

// Fuzz input as the text the dispatcher makes of a payload.
inline juce::String fuzzText (const juce::uint8* data, size_t size)
{
    return ProtocolFrame::decodeText (data, static_cast<int> (juce::jmin (size, static_cast<size_t> (1 << 24))));
}

// JUCE's own JSON reader, used as the independent reader to compare against,
// gathers an integer's digits in an int64 and an exponent's in an int without a
// check: from 19 digits, or 10 after an "e", they overflow. Texts with such
// numbers (a few digits earlier, to be safe) are left out of the comparison.
inline bool juceReaderTakesItsNumbers (const juce::String& text)
{
    int run = 0;
    bool inExponent = false;
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (juce::CharacterFunctions::isDigit (c))
        {
            ++run;
            if (run >= 18 || (inExponent && run >= 9))
                return false;
        }
        else
        {
            const bool sign = (c == '-' || c == '+') && (previous == 'e' || previous == 'E');
            inExponent = c == 'e' || c == 'E' || (sign && inExponent);
            run = 0;
        }
        previous = c;
    }
    return true;
}
