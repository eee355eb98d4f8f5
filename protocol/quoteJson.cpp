#include "protocol/quoteJson.h"

#include <string>

juce::String quoteJson (const juce::String& text)
{
    // Built in a std::string: appending to a juce::String looks for its end
    // each time, which made a long text (a 420 KB preset) take seconds.
    static const char hex[] = "0123456789abcdef";
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    std::string out;
    out.reserve (size + 2);
    out += '"';

    // UTF-8 byte by byte: the bytes of a non-ASCII character are never below 0x80.
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = static_cast<unsigned char> (bytes[i]);
        switch (c)
        {
            case '"':  out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20)
                {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xf];
                }
                else
                {
                    out += static_cast<char> (c);
                }
        }
    }

    out += '"';
    return juce::String::fromUTF8 (out.data(), static_cast<int> (out.size()));
}
