#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

// Numbers from outside into int without overflow. Reads a juce::var the way its
// own int conversion does (fractions truncated towards zero, a text read for its
// leading integer, true 1, anything else 0), but values beyond the int range
// clamp to its ends instead of wrapping or reaching undefined behaviour, and
// NaN reads as 0.
//
// Any thread: pure functions.
class ClampedInt
{
public:
    static int fromVar (const juce::var& value) noexcept
    {
        if (value.isInt() || value.isBool())
            return static_cast<int> (value);

        if (value.isInt64())
            return clamp (static_cast<juce::int64> (value));

        if (value.isDouble())
            return fromDouble (static_cast<double> (value));

        if (value.isString())
            return fromText (value.toString());

        return 0;
    }

    static int clamp (juce::int64 value) noexcept
    {
        return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value));
    }

    static int fromDouble (double value) noexcept
    {
        if (std::isnan (value))
            return 0;

        // Compared as doubles: converting first is what overflows.
        if (value <= static_cast<double> (std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();

        if (value >= static_cast<double> (std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();

        return static_cast<int> (value);
    }

    // Like juce::String::getIntValue (atoi): leading white space, an optional
    // sign, then digits up to the first other character; saturating.
    static int fromText (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (negative || *p == '+')
            ++p;

        // One past the int range is enough to know the result clamps.
        constexpr juce::int64 limit = juce::int64 (std::numeric_limits<int>::max()) + 2;
        juce::int64 magnitude = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            magnitude = juce::jmin (limit, magnitude * 10 + (*p - '0'));

        return clamp (negative ? -magnitude : magnitude);
    }

    // value - 1 for an int that came from outside: int minimum stays the minimum.
    static int minusOne (int value) noexcept
    {
        return clamp (juce::int64 (value) - 1);
    }
};
