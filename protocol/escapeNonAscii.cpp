/*
 * Rewrites text so that every byte is ASCII. It walks the text's code points and writes each
 * non-ASCII one as four-hex-digit JSON escapes through appendEscape.
 */
#include "protocol/escapeNonAscii.h"

namespace
{
    void appendEscape (std::string& out, juce::uint32 unit)
    {
        static const char hex[] = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[(unit >> shift) & 0xf];
    }
}

juce::String escapeNonAscii (const juce::String& text)
{
    std::string out;
    out.reserve (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = static_cast<juce::uint32> (p.getAndAdvance());

        if (c < 0x80)
            out += static_cast<char> (c);
        else if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
            appendEscape (out, 0xfffd);
        else if (c < 0x10000)
            appendEscape (out, c);
        else
        {
            // Example: for U+1F600, c - 0x10000 is 0xF600; shifting right by 10 gives 0x3D, so the
            // high unit is 0xD83D, and the low ten bits 0x200 give 0xDE00.
            appendEscape (out, 0xd800 + ((c - 0x10000) >> 10));
            appendEscape (out, 0xdc00 + ((c - 0x10000) & 0x3ff));
        }
    }

    return juce::String (out.data(), out.size());
}
