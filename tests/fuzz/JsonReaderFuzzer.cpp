// The JSON reader on any text: never crashes, never builds deeper than the
// bound, reads back what the virtual controller's writer makes of its result,
// and refuses one level too many however the inside is quoted.
#include "device/SafeJson.h"
#include "emulator/CompactJson.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/VarComparison.h"

namespace
{
    juce::String wrapped (const juce::String& text, int levels)
    {
        return juce::String::repeatedString ("[", levels) + text + juce::String::repeatedString ("]", levels);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto text = fuzzText (data, size);
    constexpr auto bound = SafeJson::maxNestingDepth;

    juce::var value;
    if (SafeJson::parse (text, value).failed())
    {
        FUZZ_CHECK (value.isVoid());
    }
    else if (! value.isVoid())
    {
        FUZZ_CHECK (value.isArray() || value.isObject());
        const auto depth = VarComparison::depth (value);
        FUZZ_CHECK (depth >= 1 && depth <= bound, juce::String (depth));

        const auto written = CompactJson::toString (value);
        juce::var reread;
        FUZZ_CHECK (SafeJson::parse (written, reread).wasOk(), written);
        const auto difference = VarComparison::difference (value, reread, VarComparison::Doubles::toFifteenDigits);
        FUZZ_CHECK (difference.isEmpty(), difference + "\n" + written);

        juce::var ignored;
        FUZZ_CHECK (SafeJson::parse (wrapped (written, bound - depth), ignored).wasOk());
        FUZZ_CHECK (SafeJson::parse (wrapped (written, bound - depth + 1), ignored).failed());
    }

    // Whatever follows, one level beyond the bound in front of it is refused.
    juce::var ignored;
    FUZZ_CHECK (SafeJson::parse (juce::String::repeatedString ("[", bound + 1) + text, ignored).failed());
    FUZZ_CHECK (SafeJson::parse (juce::String::repeatedString ("{\"'\":", bound + 1) + text, ignored).failed());
    return 0;
}
