/*
 * Overloads that gtest finds by argument lookup in namespace juce: a String prints in quotes, and
 * a StringArray prints as a bracketed, comma-separated list of quoted strings.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// Readable failure messages for JUCE values in test assertions.
namespace juce
{
    inline void PrintTo (const String& text, std::ostream* out)
    {
        *out << '"' << text.toStdString() << '"';
    }

    inline void PrintTo (const StringArray& texts, std::ostream* out)
    {
        *out << '[';
        for (int i = 0; i < texts.size(); ++i)
            *out << (i > 0 ? ", " : "") << '"' << texts[i].toStdString() << '"';
        *out << ']';
    }
}
