// A memory report on any payload: a refused text changes nothing; an accepted
// one sets the percentage JUCE's own int conversion finds in the value JUCE's
// own reader reads, wherever that conversion is defined (the number fits an
// int), and the end of the int range on the value's side where the number is
// beyond it. Reports worked out by hand are checked once.
#include "device/MemoryStatus.h"
#include "device/SafeJson.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();

    struct HandWorked
    {
        const char* text;
        int percentage;
    };

    const HandWorked handWorked[] = {
        { R"({"freePercentage": 42})", 42 },
        { R"({"freePercentage": 42.9})", 42 },
        { R"({"freePercentage": -42.9})", -42 },
        { R"({"freePercentage": 0.5})", 0 },
        { R"({"freePercentage": 2147483647})", highest },
        { R"({"freePercentage": 2147483648})", highest },
        { R"({"freePercentage": -2147483649})", lowest },
        { R"({"freePercentage": 1e300})", highest },
        { R"({"freePercentage": -1e300})", lowest },
        { R"({"freePercentage": "17% free"})", 17 },
        { R"({"freePercentage": "  -3"})", -3 },
        { R"({"freePercentage": "+8"})", 8 },
        { R"({"freePercentage": "99999999999"})", highest },
        { R"({"freePercentage": "-99999999999"})", lowest },
        { R"({"freePercentage": "free"})", 0 },
        { R"({"freePercentage": true})", 1 },
        { R"({"freePercentage": false})", 0 },
        { R"({"freePercentage": null})", 0 },
        { R"({"freePercentage": [50]})", 0 },
        { R"({"freePercentage": {"value": 50}})", 0 },
        { R"({"free": 50})", 0 },
        { R"([50])", 0 },
        { R"({"freePercentage": 10, "freePercentage": 20})", 20 },
    };

    bool checkHandWorked()
    {
        for (const auto& c : handWorked)
        {
            MemoryStatus memory;
            memory.parse (c.text);
            FUZZ_CHECK (memory.received && memory.freePercentage == c.percentage,
                        juce::String (c.text) + " gave " + juce::String (memory.freePercentage));
        }
        return true;
    }

    // A text's leading integer as JUCE reads it (blanks, a minus sign, digits):
    // its sign and how many digits count. JUCE takes no plus sign.
    struct LeadingInteger
    {
        bool plus = false, negative = false;
        int significantDigits = 0;
    };

    LeadingInteger leadingInteger (const juce::String& text)
    {
        LeadingInteger found;
        auto p = text.getCharPointer().findEndOfWhitespace();
        found.plus = *p == '+';
        found.negative = *p == '-';
        if (found.plus || found.negative)
            ++p;
        while (*p == '0')
            ++p;
        for (; *p >= '0' && *p <= '9'; ++p)
            ++found.significantDigits;
        return found;
    }

    // What the percentage must be for this value; nothing where neither JUCE's
    // conversion nor the clamp settles it (a text of ten digits).
    std::optional<int> expectedFor (const juce::var& value)
    {
        if (value.isInt64() || value.isDouble())
        {
            const auto v = static_cast<double> (value);
            if (std::isnan (v))
                return 0;
            if (v >= static_cast<double> (highest) + 1.0)
                return highest;
            if (v <= static_cast<double> (lowest) - 1.0)
                return lowest;
            return static_cast<int> (value);
        }

        if (value.isString())
        {
            const auto integer = leadingInteger (value.toString());
            if (integer.significantDigits > 10)
                return integer.negative ? lowest : highest;
            if (integer.plus || integer.significantDigits == 10)
                return std::nullopt;
            return value.toString().getIntValue();
        }

        return static_cast<int> (value);   // int, bool, missing, null, array, object
    }
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    [[maybe_unused]] static const bool handWorkedHold = checkHandWorked();

    MemoryStatus memory;
    memory.freePercentage = 7;
    const auto text = fuzzText (data, size);
    memory.parse (text);

    juce::var document;
    if (SafeJson::parse (text, document).failed())
    {
        FUZZ_CHECK (! memory.received && memory.freePercentage == 7);
        return 0;
    }

    FUZZ_CHECK (memory.received);

    // JUCE's reader recurses, so it only sees texts the bounded reader took.
    juce::var juces;
    if (! juceReaderTakesItsNumbers (text) || juce::JSON::parse (text, juces).failed())
        return 0;

    const auto expected = expectedFor (juces.getProperty ("freePercentage", {}));
    if (expected.has_value())
        FUZZ_CHECK (memory.freePercentage == *expected,
                    juce::String (memory.freePercentage) + " instead of " + juce::String (*expected));

    return 0;
}
