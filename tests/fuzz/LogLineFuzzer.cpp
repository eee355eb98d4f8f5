// Log and monitor rows on any text: the split never fails, and a row made the
// way the dispatcher makes it ("<ms> <content>") gives back its time and content.
#include "monitoring/LogLine.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto any = parseLogLine (fuzzText (data, size));
    FUZZ_CHECK (any.time.length() >= 12, any.time);

    if (size < 4)
        return 0;

    const auto ms = juce::ByteOrder::littleEndianInt (data);
    const auto content = fuzzText (data + 4, size - 4);
    const auto row = parseLogLine (juce::String (ms) + " " + content);

    const auto expected = juce::String::formatted ("%02u:%02u:%02u.%03u",
                                                   ms / 3600000u % 24u, ms / 60000u % 60u, ms / 1000u % 60u, ms % 1000u);
    FUZZ_CHECK (row.time == expected, row.time + " for " + juce::String (ms));
    FUZZ_CHECK (row.text == content);
    return 0;
}
