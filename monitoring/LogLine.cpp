/*
 * Splits a stored log row into a display time and a text. The leading integer is read the way atoi
 * reads one, but into 64 bits and stopping at the maximum instead of overflowing. logTimeText then
 * breaks it into hours (wrapping at 24), minutes, seconds and milliseconds. parseLogLine is the
 * usual entry point, and logTimeText can also be called on its own.
 */
#include "monitoring/LogLine.h"

#include <cmath>
#include <limits>

namespace
{
    bool isAsciiSpace (juce::juce_wchar c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    juce::int64 leadingInteger (const juce::String& line)
    {
        auto p = line.getCharPointer();

        while (isAsciiSpace (*p))
            ++p;

        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        // Saturate instead of overflowing on absurdly long digit runs.
        constexpr auto limit = std::numeric_limits<juce::int64>::max();
        juce::int64 value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const auto digit = (juce::int64) (*p - '0');
            // The test runs before the multiply. Once value exceeds (max - digit) / 10, value * 10
            // + digit would pass the int64 maximum, so the value sticks at the maximum. Negating
            // that gives -max, which fits.
            value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
        }

        return negative ? -value : value;
    }

    int truncatedModulo (double value, int modulus)
    {
        return (int) ((juce::int64) std::trunc (value) % modulus);
    }
}

juce::String logTimeText (juce::int64 milliseconds)
{
    const auto v = (double) milliseconds;

    // Each field is the whole number of its unit, taken modulo its range. For 90,061,001 ms that
    // gives hours 25 % 24 = 1, minutes 1501 % 60 = 1, seconds 90061 % 60 = 1 and millis 1, so
    // "01:01:01.001".
    const auto hours = truncatedModulo (v / 3600.0 / 1000.0, 24);
    const auto minutes = truncatedModulo (v / 60.0 / 1000.0, 60);
    const auto seconds = truncatedModulo (v / 1000.0, 60);
    const auto millis = (int) (milliseconds % 1000);

    return juce::String::formatted ("%02d:%02d:%02d.%03d", hours, minutes, seconds, millis);
}

LogLine parseLogLine (const juce::String& line)
{
    return { logTimeText (leadingInteger (line)), line.fromFirstOccurrenceOf (" ", false, false) };
}
