// A memory report on any payload: a refused text changes nothing; an accepted
// one sets the percentage that JUCE's own reader finds in the same text,
// clamped to the int range.
#include "device/MemoryStatus.h"
#include "device/SafeJson.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
    // The int a report's value stands for, worked out here rather than through
    // the app's conversion; nothing for texts whose reading is not settled here.
    std::optional<int> expectedPercentage (const juce::var& value)
    {
        constexpr auto lowest = static_cast<long double> (std::numeric_limits<int>::min());
        constexpr auto highest = static_cast<long double> (std::numeric_limits<int>::max());
        const auto clampToInt = [&] (long double v)
        {
            return v <= lowest ? std::numeric_limits<int>::min()
                 : v >= highest ? std::numeric_limits<int>::max()
                 : static_cast<int> (std::trunc (v));
        };

        if (value.isBool())
            return static_cast<bool> (value) ? 1 : 0;
        if (value.isInt() || value.isInt64())
            return clampToInt (static_cast<long double> (static_cast<juce::int64> (value)));
        if (value.isDouble())
        {
            const auto d = static_cast<double> (value);
            return std::isnan (d) ? 0 : clampToInt (static_cast<long double> (d));
        }
        if (value.isString())
        {
            // Only plain texts: optional ASCII blanks, a sign, digits, anything after.
            const auto text = value.toString().toStdString();
            size_t i = text.find_first_not_of (" \t\r\n");
            if (i == std::string::npos)
                return 0;
            long double magnitude = 0;
            const bool negative = text[i] == '-';
            if (negative || text[i] == '+')
                ++i;
            if (i < text.size() && (static_cast<unsigned char> (text[i]) >= 0x80 || std::isspace (static_cast<unsigned char> (text[i]))))
                return std::nullopt;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
                magnitude = std::min (magnitude * 10 + (text[i] - '0'), 1e12L);
            return clampToInt (negative ? -magnitude : magnitude);
        }
        return 0;   // missing, null, an array or an object
    }
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    MemoryStatus memory;
    memory.freePercentage = 7;
    memory.rawText = fuzzText (data, size);
    memory.parse();

    juce::var document;
    if (SafeJson::parse (memory.rawText, document).failed())
    {
        FUZZ_CHECK (! memory.received && memory.freePercentage == 7);
        return 0;
    }

    FUZZ_CHECK (memory.received);

    // JUCE's reader recurses, so it only sees texts the bounded reader took.
    juce::var juces;
    if (! juceReaderTakesItsNumbers (memory.rawText) || juce::JSON::parse (memory.rawText, juces).failed())
        return 0;

    const auto expected = expectedPercentage (juces.getProperty ("freePercentage", {}));
    if (expected.has_value())
        FUZZ_CHECK (memory.freePercentage == *expected,
                    juce::String (memory.freePercentage) + " instead of " + juce::String (*expected));

    return 0;
}
