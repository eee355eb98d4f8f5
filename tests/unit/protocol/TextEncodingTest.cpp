#include "device/SafeJson.h"
#include "protocol/escapeNonAscii.h"

#include <gtest/gtest.h>

namespace
{
    juce::String utf8 (const char* bytes) { return juce::String::fromUTF8 (bytes); }

    // Walks the UTF-8 bytes up to the terminator. A single byte of 0x80 or more means some
    // non-ASCII survived escaping.
    bool allBytesBelow0x80 (const juce::String& text)
    {
        for (auto p = text.toRawUTF8(); *p != 0; ++p)
            if (static_cast<unsigned char> (*p) >= 0x80)
                return false;
        return true;
    }

    // Walks decoded code points, not bytes, so it finds any value from U+D800 to U+DFFF that
    // reached the decoded string.
    bool containsSurrogates (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c >= 0xd800 && c <= 0xdfff)
                return true;
        }
        return false;
    }

    TEST (EscapeNonAscii, WritesJsonEscapesForEveryNonAsciiCharacter)
    {
        struct Case { const char* name; juce::String text; const char* expected; };
        const Case cases[] = {
            { "empty", {}, "" },
            { "ASCII unchanged, escapes and controls too", utf8 ("{\"a\\\"b\":\"x\\u00e9\\n\"}\t\x7f"), "{\"a\\\"b\":\"x\\u00e9\\n\"}\t\x7f" },
            { "first non-ASCII", utf8 ("\xc2\x80"), "\\u0080" },
            { "two-byte", utf8 ("Caf\xc3\xa9"), "Caf\\u00e9" },
            { "three-byte", utf8 ("\xe2\x82\xac" "5"), "\\u20ac5" },
            { "last of the BMP", utf8 ("\xef\xbf\xbf"), "\\uffff" },
            { "first beyond the BMP", utf8 ("\xf0\x90\x80\x80"), "\\ud800\\udc00" },
            { "emoji", utf8 ("a\xf0\x9f\x8e\xb9" "b"), "a\\ud83c\\udfb9b" },
            { "last code point", utf8 ("\xf4\x8f\xbf\xbf"), "\\udbff\\udfff" },
            { "neighbours", utf8 ("\xc3\xbc\xc3\x9f"), "\\u00fc\\u00df" },
        };

        for (const auto& c : cases)
        {
            const auto escaped = escapeNonAscii (c.text);
            EXPECT_EQ (escaped, juce::String (c.expected)) << c.name;
            // Apart from the exact text, every byte of the result must be ASCII.
            EXPECT_TRUE (allBytesBelow0x80 (escaped)) << c.name;
        }
    }

    TEST (EscapeNonAscii, CharactersUtf8CannotCarryBecomeTheReplacementCharacter)
    {
        // Lone surrogates and values beyond U+10FFFF can only arrive through
        // ill-formed input, such as a file that is not UTF-8.
        const juce::juce_wchar loneHigh[] = { 'a', 0xd83c, 'b', 0 };
        const juce::juce_wchar loneLow[] = { 0xdc00, 0 };
        const juce::juce_wchar tooLarge[] = { 0x110000, 0 };

        EXPECT_EQ (escapeNonAscii (juce::String (juce::CharPointer_UTF32 (loneHigh))), "a\\ufffdb");
        EXPECT_EQ (escapeNonAscii (juce::String (juce::CharPointer_UTF32 (loneLow))), "\\ufffd");
        EXPECT_EQ (escapeNonAscii (juce::String (juce::CharPointer_UTF32 (tooLarge))), "\\ufffd");
    }

    TEST (EscapeNonAscii, ArbitraryBytesNeverLeaveAByteOf0x80OrMore)
    {
        // A fixed seed repeats the same 500 inputs on every run, so a failing round can be
        // reproduced.
        juce::Random random (0x51a7);

        for (int round = 0; round < 500; ++round)
        {
            // Up to 39 bytes, each from 1 to 255. Zero is left out so that no terminator falls
            // inside the run.
            std::vector<char> bytes (static_cast<size_t> (random.nextInt (40)));
            for (auto& b : bytes)
                b = static_cast<char> (random.nextInt ({ 1, 256 }));

            // Taken as UTF-8 without validation, as a file's text may be.
            const juce::String text (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
            EXPECT_TRUE (allBytesBelow0x80 (escapeNonAscii (text))) << "round " << round;
        }
    }

    TEST (EscapeNonAscii, JsonKeepsItsMeaning)
    {
        // Puts non-ASCII text in both an object value and an array element. Escaping runs over the
        // whole document, so quotes, braces and brackets must come through unchanged.
        const auto document = utf8 ("{\"name\":\"Nuit \xc3\x89toil\xc3\xa9" "e \xf0\x9f\x8e\xb9\",\"pages\":[\"\xe2\x82\xac\"]}");
        const auto escaped = escapeNonAscii (document);

        juce::var original, decoded;
        ASSERT_TRUE (SafeJson::parse (document, original).wasOk());
        ASSERT_TRUE (SafeJson::parse (escaped, decoded).wasOk());
        EXPECT_EQ (decoded["name"].toString(), utf8 ("Nuit \xc3\x89toil\xc3\xa9" "e \xf0\x9f\x8e\xb9"));
        // Comparing the two re-serialised trees checks the whole document, not just the name.
        EXPECT_EQ (juce::JSON::toString (decoded), juce::JSON::toString (original));
    }

    // What the Linux app escapes, the reader turns back into the same text.
    TEST (SafeJsonSurrogates, EscapedPairsReadAsOneCharacterAndLoneHalvesFail)
    {
        // ok false means SafeJson must reject the document. Upper-case hex digits are accepted,
        // while a lone half or a reversed pair is an error.
        struct Case { const char* name; const char* json; bool ok; juce::String expected; };
        const Case cases[] = {
            { "pair", "[\"\\ud83c\\udfb9\"]", true, utf8 ("\xf0\x9f\x8e\xb9") },
            { "pair in the middle, upper case", "[\"a\\uD83C\\uDFB9b\"]", true, utf8 ("a\xf0\x9f\x8e\xb9" "b") },
            { "first and last beyond the BMP", "[\"\\ud800\\udc00\\udbff\\udfff\"]", true, utf8 ("\xf0\x90\x80\x80\xf4\x8f\xbf\xbf") },
            { "raw UTF-8", "[\"Caf\xc3\xa9 \xf0\x9f\x8e\xb9\"]", true, utf8 ("Caf\xc3\xa9 \xf0\x9f\x8e\xb9") },
            { "lone high at the end", "[\"x\\ud83c\"]", false, {} },
            { "lone low", "[\"\\udfb9\"]", false, {} },
            { "reversed pair", "[\"\\udfb9\\ud83c\"]", false, {} },
        };

        for (const auto& c : cases)
        {
            juce::var result;
            EXPECT_EQ (SafeJson::parse (utf8 (c.json), result).wasOk(), c.ok) << c.name;
            if (c.ok)
            {
                EXPECT_EQ (result[0].toString(), c.expected) << c.name;
                // A successful parse must have combined each pair into one code point.
                EXPECT_FALSE (containsSurrogates (result[0].toString())) << c.name;
            }
        }
    }

    TEST (SafeJsonSurrogates, EveryEscapedTextReadsBackUnchanged)
    {
        // A fixed seed repeats the same 200 texts on every run.
        juce::Random random (0x7e57);

        for (int round = 0; round < 200; ++round)
        {
            juce::String text;
            for (int i = random.nextInt (12); --i >= 0;)
            {
                // ASCII letters, Latin-1, the BMP above the surrogates, and beyond the BMP.
                const juce::juce_wchar ranges[][2] = { { 0x20, 0x7e }, { 0xa0, 0xff }, { 0xe000, 0xfffd }, { 0x10000, 0x10ffff } };
                // The ranges skip controls below 0x20, which JSON does not allow unescaped, and
                // the surrogates from U+D800 to U+DFFF, which UTF-8 cannot carry.
                const auto& r = ranges[random.nextInt (4)];
                const auto c = static_cast<juce::juce_wchar> (r[0] + random.nextInt (static_cast<int> (r[1] - r[0] + 1)));
                // Quote and backslash are dropped because the text is placed between quotes with
                // no escaping of its own.
                if (c != '"' && c != '\\')
                    text += juce::String::charToString (c);
            }

            juce::var result;
            // Only the non-ASCII characters are escaped here, so the round trip tests
            // escapeNonAscii against SafeJson and nothing else.
            ASSERT_TRUE (SafeJson::parse (escapeNonAscii ("[\"" + text + "\"]"), result).wasOk()) << "round " << round;
            EXPECT_EQ (result[0].toString(), text) << "round " << round;
        }
    }
}
