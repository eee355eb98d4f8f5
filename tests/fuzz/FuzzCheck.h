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
// gathers an integer's digits in an int64 without a check, which overflows from
// 19 digits on: such texts are left out of the comparison.
inline bool juceReaderTakesItsNumbers (const juce::String& text)
{
    int run = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        run = juce::CharacterFunctions::isDigit (*p) ? run + 1 : 0;
        if (run >= 18)
            return false;
    }
    return true;
}
