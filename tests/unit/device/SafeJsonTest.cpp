#include "device/SafeJson.h"
#include "tests/support/VarComparison.h"

#include <gtest/gtest.h>

namespace
{
    juce::String nested (int depth, const juce::String& inner = {})
    {
        return juce::String::repeatedString ("[", depth) + inner + juce::String::repeatedString ("]", depth);
    }

    juce::var parsedOrFail (const juce::String& text)
    {
        juce::var value;
        const auto result = SafeJson::parse (text, value);
        EXPECT_TRUE (result.wasOk()) << text << ": " << result.getErrorMessage();
        return value;
    }

    // Valid documents: the tree must be exactly the one JUCE's own parser builds,
    // because every record's conversions were written against that tree.
    TEST (SafeJson, BuildsTheSameTreeAsJucesParserForValidDocuments)
    {
        const juce::String documents[] = {
            "",
            "  \r\n\t ",
            "{}",
            "[]",
            "[[]]",
            "[{}]",
            R"({"a":{}})",
            R"({"a":[]})",
            R"([0,-0,1,-1,7,2147483647,-2147483647,2147483648,-2147483648,-2147483649,4294967296,9223372036854775807,-9223372036854775807])",
            R"([1.5,-0.25,1e3,1E-3,2.5e+10,0.1,123456.789,-0.0,0.0,1.0,2.5e-300,1.7976931348623157e308,-3e-7,57.9])",
            R"([true,false,null])",
            R"(["","abc","\"\\\/\b\f\n\r\t","\u00e9\u20ac\u0041","[{\"'","'single'"])",
            juce::String::fromUTF8 ("[\"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\"]"),   // four-byte sequence included
            juce::String::fromUTF8 ("{\"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87\":1}"),         // a key that is not ASCII
            R"({"a":1,"b":[1,2,{"c":null}],"a":2})",              // a repeated key: the later value, the first place
            " \n\t {\"a\" : [ 1 , 2 ] , \"b\" :\"x\" } ",
            R"({"a":1} trailing text)",
            R"([1]])",
            R"([1] [2])",
            "{\"name\":\"x\"}\n",
            R"({"serial":"QV1-2412-0173","versionText":"1.4.2","hwRevision":"HW version 2.4"})",
            R"({"freePercentage":57})",
            R"({"name":"Live Set","controls":[{"id":1,"pageId":1,"name":"Cutoff","color":"F45C51","type":"Knob"},{"id":"40","pageId":2.5,"name":5,"color":"","type":"Fader","extra":[1,{"x":[]}]},"not an object"]})",
            R"([{"slot":3,"name":"Verse","bankNumber":0,"color":"529DEC"},{"bankNumber":11,"slot":35,"name":"Outro","color":"F45C51"}])",
            "{\r\n  \"slot\": 3,\r\n  \"name\": \"Ch\\u00f6r \\\"A\\\"\",\r\n  \"bankNumber\": 0,\r\n  \"color\": \"03A598\"\r\n}",
        };

        for (const auto& document : documents)
        {
            juce::var ours, juces;
            const auto ourResult = SafeJson::parse (document, ours);
            const auto jucesResult = juce::JSON::parse (document, juces);

            ASSERT_TRUE (jucesResult.wasOk()) << "not a valid document for this table: " << document;
            EXPECT_TRUE (ourResult.wasOk()) << document << ": " << ourResult.getErrorMessage();
            EXPECT_EQ (VarComparison::difference (ours, juces), "") << document;
        }
    }

    TEST (SafeJson, TypesNumbersAsTheRecordsExpect)
    {
        const auto value = parsedOrFail ("[2147483647,-2147483647,2147483648,-2147483648,1.0,99999999999999999999,18446744073709551615]");
        ASSERT_EQ (value.size(), 7);
        EXPECT_TRUE (value[0].isInt());
        EXPECT_TRUE (value[1].isInt());
        EXPECT_TRUE (value[2].isInt64());
        EXPECT_TRUE (value[3].isInt64()) << "a magnitude of 2^31 is int64, as JUCE types it";
        EXPECT_TRUE (value[4].isDouble());

        // Beyond 64 bits: the nearest double, not a wrapped accumulator.
        EXPECT_TRUE (value[5].isDouble());
        EXPECT_EQ ((double) value[5], 1e20);
        EXPECT_TRUE (value[6].isDouble());
        EXPECT_EQ ((double) value[6], 18446744073709551615.0);
    }

    TEST (SafeJson, RefusesWhatIsNotOneStrictDocument)
    {
        const char* const refused[] = {
            "7", "\"text\"", "null", "true",      // the document is an object or an array
            "not json", "{", "[", "[1,", "{\"a\"", "{\"a\":", "{\"a\":1", "[1 2]", "{\"a\" 1}", "{a:1}",
            "[-", "{\"a\":-", "[-]", "[1.]", "[.5]", "[1e]", "[+1]",
            "['x']", "[1,]", "{\"a\":1,}", "[007]", "[- 5]",  // leniencies of JUCE's parser
            "[\"\\a\"]", "[\"\\q\"]", "[\"\\u12\"]", "[\"\\ud800\"]",
            "[\"a\tb\"]",                          // control characters must be escaped
            "[\"a\\u0000b\"]", "{\"a\\u0000\":1}", // a juce::String cannot hold U+0000
            "[1e400]", "[-1e3021474836480]",       // too large for a double
            "\xef\xbb\xbf[1]",                     // a byte order mark is not white space
        };

        for (const auto* text : refused)
        {
            juce::var value { 42 };
            const auto result = SafeJson::parse (text, value);
            EXPECT_TRUE (result.failed()) << text;
            EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << text;
            EXPECT_TRUE (value.isVoid()) << text;
        }
    }

    TEST (SafeJson, DiffersFromJucesParserWhereJucesIsWrong)
    {
        // A surrogate pair is one character, not two broken ones.
        EXPECT_EQ (parsedOrFail (R"(["\ud83d\ude00"])")[0].toString(), juce::String::charToString (0x1F600));

        // JUCE refuses the whole document over a member no Identifier can name;
        // here only that member is skipped.
        const auto object = parsedOrFail (R"({"":1,"b":2})");
        ASSERT_NE (object.getDynamicObject(), nullptr);
        EXPECT_EQ (object.getDynamicObject()->getProperties().size(), 1);
        EXPECT_EQ ((int) object["b"], 2);
    }

    TEST (SafeJson, NestingIsBoundedHoweverItIsQuoted)
    {
        const auto deep = SafeJson::maxNestingDepth;
        EXPECT_EQ (VarComparison::depth (parsedOrFail (nested (deep))), deep);
        EXPECT_EQ (VarComparison::depth (parsedOrFail (juce::String::repeatedString ("{\"a\":", deep - 1) + "[]" + juce::String::repeatedString ("}", deep - 1))), deep);

        const juce::String tooDeep[] = {
            nested (deep + 1),
            nested (100000),
            juce::String::repeatedString ("{\"a\":", 100000),
            juce::String::repeatedString ("[{\"a\":", 50000),
            // The quotes a nesting pre-scan could be fooled by, in arrays and objects.
            "['\"'," + juce::String::repeatedString ("[", 100000),
            "[\"'\"," + juce::String::repeatedString ("[", 100000),
            "{\"a\":'\"',\"b\":" + juce::String::repeatedString ("[", 100000),
            "{\"a\":\"\\\"\",\"b\":" + juce::String::repeatedString ("{\"c\":", 100000),
            nested (deep, "['\"']"),
        };

        for (const auto& text : tooDeep)
        {
            juce::var value;
            EXPECT_TRUE (SafeJson::parse (text, value).failed()) << text.substring (0, 40);
        }

        // Brackets inside strings are text, not nesting.
        const auto bracketsInText = parsedOrFail ("{\"a\":\"" + juce::String::repeatedString ("[", 1000) + "\",\"b\":" + nested (deep - 1) + "}");
        EXPECT_EQ (bracketsInText["a"].toString().length(), 1000);
    }
}
