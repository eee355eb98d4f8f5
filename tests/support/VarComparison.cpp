/*
 * Compares two var trees recursively. It builds a path from "$", "[i]" and ".name", stops at the
 * first difference and returns where and what it is. Types are compared by name before values, so
 * int 1 and double 1.0 differ. depth counts nesting levels, and describe formats single values for
 * these messages.
 */
#include "tests/support/VarComparison.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    juce::String typeName (const juce::var& v)
    {
        if (v.isVoid())      return "void";
        if (v.isUndefined()) return "undefined";
        if (v.isInt())       return "int";
        if (v.isInt64())     return "int64";
        if (v.isBool())      return "bool";
        if (v.isDouble())    return "double";
        if (v.isString())    return "string";
        if (v.isArray())     return "array";
        if (v.isObject())    return "object";
        return "other";
    }

    bool sameDouble (double a, double b, VarComparison::Doubles doubles)
    {
        // Bit for bit: -0.0 differs from 0.0, and NaN equals NaN.
        if (std::memcmp (&a, &b, sizeof (double)) == 0)
            return true;

        // Within 1e-14 of the larger magnitude, or within 1e-300 in absolute terms near zero. So
        // 0.1 and 0.10000000000000002 match, while 1.0 and 1.0001 do not.
        return doubles == VarComparison::Doubles::toFifteenDigits
            && (std::abs (a - b) <= 1e-14 * std::max (std::abs (a), std::abs (b)) || std::abs (a - b) < 1e-300);
    }
}

juce::String VarComparison::describe (const juce::var& value)
{
    if (value.isArray() || value.isObject())
        return typeName (value);

    // Seventeen significant digits print doubles that differ only in their last bits differently,
    // so a mismatch shows in the message.
    if (value.isDouble())
        return "double " + juce::String ((double) value, 17);

    return typeName (value) + " " + value.toString().quoted();
}

juce::String VarComparison::difference (const juce::var& a, const juce::var& b, Doubles doubles)
{
    return differenceAt ("$", a, b, doubles);
}

juce::String VarComparison::differenceAt (const juce::String& path, const juce::var& a, const juce::var& b, Doubles doubles)
{
    const auto mismatch = [&] { return path + ": " + describe (a) + " vs " + describe (b); };

    // A type mismatch reports both descriptions, for example "$.a: int "1" vs double 1".
    if (typeName (a) != typeName (b))
        return mismatch();

    if (a.isInt())    return (int) a == (int) b ? juce::String() : mismatch();
    if (a.isInt64())  return (juce::int64) a == (juce::int64) b ? juce::String() : mismatch();
    if (a.isBool())   return (bool) a == (bool) b ? juce::String() : mismatch();
    if (a.isDouble()) return sameDouble (a, b, doubles) ? juce::String() : mismatch();
    if (a.isString()) return a.toString() == b.toString() ? juce::String() : mismatch();

    if (const auto* arrayA = a.getArray())
    {
        // The types matched, so b is an array too.
        const auto* arrayB = b.getArray();

        // A length difference is reported before any element is compared.
        if (arrayA->size() != arrayB->size())
            return path + ": " + juce::String (arrayA->size()) + " vs " + juce::String (arrayB->size()) + " elements";

        for (int i = 0; i < arrayA->size(); ++i)
            if (auto d = differenceAt (path + "[" + juce::String (i) + "]", arrayA->getReference (i), arrayB->getReference (i), doubles); d.isNotEmpty())
                return d;

        return {};
    }

    if (auto* objectA = a.getDynamicObject())
    {
        const auto& propertiesA = objectA->getProperties();
        const auto& propertiesB = b.getDynamicObject()->getProperties();

        if (propertiesA.size() != propertiesB.size())
            return path + ": " + juce::String (propertiesA.size()) + " vs " + juce::String (propertiesB.size()) + " members";

        // Members are compared by position, so objects with members a, b and b, a differ at member
        // 0 even when the values agree.
        for (int i = 0; i < propertiesA.size(); ++i)
        {
            const auto nameA = propertiesA.getName (i).toString();
            const auto nameB = propertiesB.getName (i).toString();

            if (nameA != nameB)
                return path + ": member " + juce::String (i) + " is " + nameA.quoted() + " vs " + nameB.quoted();

            if (auto d = differenceAt (path + "." + nameA, *propertiesA.getVarPointerAt (i), *propertiesB.getVarPointerAt (i), doubles); d.isNotEmpty())
                return d;
        }

        return {};
    }

    // Values with nothing further to compare, such as two voids, count as equal once their types
    // match.
    return {};
}

// Each array or object adds one level to its deepest child. For example, [[1], {}] has depth 2,
// because [1] and {} each have depth 1.
int VarComparison::depth (const juce::var& value)
{
    int deepest = 0;

    if (const auto* array = value.getArray())
    {
        for (const auto& element : *array)
            deepest = juce::jmax (deepest, depth (element));

        return deepest + 1;
    }

    if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            deepest = juce::jmax (deepest, depth (property.value));

        return deepest + 1;
    }

    return 0;
}
