#include "device/SafeJson.h"

int SafeJson::nestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)          escaped = false;
            else if (c == '\\')   escaped = true;
            else if (c == '"')    inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = juce::jmax (deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }

    return deepest;
}

juce::Result SafeJson::parse (const juce::String& text, juce::var& result)
{
    if (nestingDepth (text) > maxNestingDepth)
    {
        result = juce::var();
        return juce::Result::fail ("JSON nested too deeply");
    }

    const auto parsed = juce::JSON::parse (text, result);
    if (parsed.wasOk())
        joinSurrogatePairsIn (result);
    return parsed;
}

namespace
{
    bool isHighSurrogate (juce::juce_wchar c) { return c >= 0xd800 && c <= 0xdbff; }
    bool isLowSurrogate (juce::juce_wchar c)  { return c >= 0xdc00 && c <= 0xdfff; }
}

juce::String SafeJson::joinSurrogatePairs (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (! p.isEmpty() && ! (isHighSurrogate (*p) || isLowSurrogate (*p)))
        ++p;
    if (p.isEmpty())
        return text;

    std::vector<juce::juce_wchar> chars;
    chars.reserve (static_cast<size_t> (text.length()) + 1);

    for (auto q = text.getCharPointer(); ! q.isEmpty();)
    {
        auto c = q.getAndAdvance();

        if (isHighSurrogate (c))
        {
            const auto next = *q;
            if (isLowSurrogate (next))
            {
                c = 0x10000 + ((c - 0xd800) << 10) + (next - 0xdc00);
                ++q;
            }
            else
            {
                c = 0xfffd;
            }
        }
        else if (isLowSurrogate (c))
        {
            c = 0xfffd;
        }

        chars.push_back (c);
    }

    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

void SafeJson::joinSurrogatePairsIn (juce::var& value)
{
    // The nesting depth was checked before parsing, so this recursion is bounded.
    if (value.isString())
    {
        value = joinSurrogatePairs (value.toString());
    }
    else if (auto* array = value.getArray())
    {
        for (auto& element : *array)
            joinSurrogatePairsIn (element);
    }
    else if (auto* object = value.getDynamicObject())
    {
        auto& properties = object->getProperties();
        for (int i = 0; i < properties.size(); ++i)
            if (auto* property = properties.getVarPointerAt (i))
                joinSurrogatePairsIn (*property);
    }
}
