/*
 * Checks ClampedInt::fromVar against JUCE's own var-to-int conversion where that conversion is
 * defined and in range, and checks its clamping everywhere else. Out-of-range int64 and double
 * values pin to the int limits, and NaN, arrays, objects and void read as 0. Text is read by its
 * leading integer. The second test checks minusOne and clamp at the limits of int and int64.
 */
#include "device/ClampedInt.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr int intMax = std::numeric_limits<int>::max();

    // A var holding a new, empty DynamicObject, which must read as 0.
    juce::var objectVar() { return juce::var (new juce::DynamicObject()); }

    TEST (ClampedInt, ReadsVarsLikeTheirOwnConversionWithinRangeAndClampsBeyond)
    {
        // sameAsJuce marks the cases where the result may also be compared with static_cast<int>
        // on the var.
        struct Case { juce::var value; int expected; bool sameAsJuce; const char* label; };
        // For example, int64 2147483648 is one above intMax and clamps to intMax, and 1e300 clamps
        // to intMax instead of being converted out of range.
        const Case cases[] = {
            { 57, 57, true, "int" },
            { intMin, intMin, true, "int minimum" },
            { juce::int64 (intMax), intMax, true, "int64 in range" },
            { juce::int64 (intMax) + 1, intMax, false, "int64 2^31" },
            { juce::int64 (intMin) - 1, intMin, false, "int64 below the minimum" },
            { std::numeric_limits<juce::int64>::max(), intMax, false, "int64 maximum" },
            { 57.9, 57, true, "fraction truncated" },
            { -57.9, -57, true, "negative fraction towards zero" },
            { 2147483647.9, intMax, true, "just below 2^31" },
            { -2147483648.9, intMin, false, "just below the minimum" },
            { 1e10, intMax, false, "1e10" },
            { 1e300, intMax, false, "1e300" },
            { -1e300, intMin, false, "-1e300" },
            { std::numeric_limits<double>::infinity(), intMax, false, "infinity" },
            { -std::numeric_limits<double>::infinity(), intMin, false, "minus infinity" },
            { std::numeric_limits<double>::quiet_NaN(), 0, false, "NaN" },
            { "42", 42, true, "digit text" },
            { "  -17xyz", -17, true, "leading integer after white space" },
            { "5.9", 5, true, "text with a fraction" },
            { "+5", 5, true, "a plus sign" },
            { "- 5", 0, true, "a sign apart from its digits" },
            { "abc", 0, true, "no digits" },
            { "", 0, true, "empty text" },
            { "-2147483648", intMin, false, "text of the minimum" },
            { "2147483648", intMax, false, "text one above the maximum" },
            { "99999999999999999999999", intMax, false, "endless digits" },
            { "-99999999999999999999999", intMin, false, "endless negative digits" },
            { true, 1, true, "true" },
            { false, 0, true, "false" },
            { juce::var(), 0, true, "void" },
            { juce::var (juce::Array<juce::var> { 5 }), 0, true, "array" },
            { objectVar(), 0, true, "object" },
        };

        for (const auto& c : cases)
        {
            EXPECT_EQ (ClampedInt::fromVar (c.value), c.expected) << c.label;

            // Only where JUCE's conversion is defined and in range may it be asked.
            if (c.sameAsJuce)
            {
                EXPECT_EQ (ClampedInt::fromVar (c.value), static_cast<int> (c.value)) << c.label;
            }
        }
    }

    TEST (ClampedInt, MinusOneNeverOverflows)
    {
        EXPECT_EQ (ClampedInt::minusOne (1), 0);
        EXPECT_EQ (ClampedInt::minusOne (0), -1);
        EXPECT_EQ (ClampedInt::minusOne (intMax), intMax - 1);
        // At intMin, subtracting one would overflow, so the result stays intMin.
        EXPECT_EQ (ClampedInt::minusOne (intMin), intMin);
        // clamp takes an int64, so the int64 minimum, far below intMin, pins to intMin.
        EXPECT_EQ (ClampedInt::clamp (std::numeric_limits<juce::int64>::min()), intMin);
    }
}
