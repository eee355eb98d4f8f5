/*
 * Table-driven tests of parseLogLine, which splits a log line into a clock time and the text after
 * it. The time comes from a leading number of milliseconds. Per the table, blanks before it are
 * skipped, a plus sign is allowed, digits stop at the first non-digit, and values up to the
 * largest unsigned 32-bit number are read. Hours wrap every 24. The text is whatever follows the
 * first space, with only that one space removed, whether or not a number was found.
 */
#include <gtest/gtest.h>

#include "monitoring/LogLine.h"

namespace
{
    // One row of the table: a name that becomes the test's suffix, the input line, and the
    // expected time and text.
    struct LogLineCase
    {
        const char* name;
        const char* line;
        const char* time;
        const char* text;
    };

    // Makes gtest print a failing case by its name instead of dumping the struct's bytes.
    void PrintTo (const LogLineCase& c, std::ostream* os) { *os << c.name; }

    class ParseLogLine : public ::testing::TestWithParam<LogLineCase> {};

    TEST_P (ParseLogLine, SplitsTimeAndText)
    {
        const auto& c = GetParam();
        const auto parsed = parseLogLine (c.line);

        EXPECT_EQ (parsed.time, juce::String (c.time));
        EXPECT_EQ (parsed.text, juce::String (c.text));
    }

    // The last argument names each instance after its case, so a failure reads like
    // Table/ParseLogLine.SplitsTimeAndText/HoursWrapAfterOneDay. gtest requires these names to be
    // unique identifiers.
    INSTANTIATE_TEST_SUITE_P (
        Table, ParseLogLine,
        ::testing::Values (
            LogLineCase { "Empty", "", "00:00:00.000", "" },
            LogLineCase { "NumberWithoutSpace", "123456", "00:02:03.456", "" },
            LogLineCase { "NoNumber", "boot done", "00:00:00.000", "done" },
            LogLineCase { "MonitorRow", "123456 1,Note On,1,C3   100", "00:02:03.456", "1,Note On,1,C3   100" },
            LogLineCase { "OnlyFirstSpaceIsRemoved", "1000  two  spaces", "00:00:01.000", " two  spaces" },
            LogLineCase { "TabIsNotASeparator", "1000\tx", "00:00:01.000", "" },
            LogLineCase { "DigitsStopAtFirstNonDigit", "12x34 y", "00:00:00.012", "y" },
            LogLineCase { "LeadingWhiteSpaceIsSkipped", "  42 x", "00:00:00.042", " 42 x" },
            LogLineCase { "PlusSign", "+1500 x", "00:00:01.500", "x" },
            LogLineCase { "JustBelowOneDay", "86399999 x", "23:59:59.999", "x" },
            LogLineCase { "HoursWrapAfterOneDay", "86400000 x", "00:00:00.000", "x" },
            LogLineCase { "EveryUnitAfterOneDay", "90061001 x", "01:01:01.001", "x" },
            LogLineCase { "AboveSignedThirtyTwoBits", "2147483648 x", "20:31:23.648", "x" },
            LogLineCase { "LargestUnsignedThirtyTwoBits", "4294967295 x", "17:02:47.295", "x" }),
        [] (const ::testing::TestParamInfo<LogLineCase>& param) { return std::string (param.param.name); });
}
