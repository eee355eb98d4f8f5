/*
 * Writes a juce::var as compact JSON by recursing through arrays and objects into one std::string,
 * which is converted to a juce::String once at the end. Strings and member names both go through
 * quoteJson.
 */
#include "emulator/CompactJson.h"
#include "protocol/quoteJson.h"

juce::String CompactJson::toString (const juce::var& value)
{
    std::string out;
    write (out, value);
    return juce::String::fromUTF8 (out.data(), static_cast<int> (out.size()));
}

void CompactJson::append (std::string& out, const juce::String& text)
{
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void CompactJson::write (std::string& out, const juce::var& value)
{
    if (value.isBool())
    {
        out += (bool) value ? "true" : "false";
    }
    else if (value.isInt() || value.isInt64())
    {
        // int and int64 values are written exactly as integers.
        out += std::to_string ((juce::int64) value);
    }
    else if (value.isDouble())
    {
        // A double's text comes from JUCE's own JSON writer.
        append (out, juce::JSON::toString (value));
    }
    else if (value.isString())
    {
        writeText (out, value.toString());
    }
    else if (const auto* array = value.getArray())
    {
        out += '[';

        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out += ',';

            write (out, array->getReference (i));
        }

        out += ']';
    }
    else if (auto* object = value.getDynamicObject())
    {
        out += '{';
        bool first = true;

        // Members follow the DynamicObject's stored order, with no spaces around the colon or
        // comma.
        for (const auto& property : object->getProperties())
        {
            if (! first)
                out += ',';

            first = false;
            writeText (out, property.name.toString());
            out += ':';
            write (out, property.value);
        }

        out += '}';
    }
    else
    {
        // Any other var, void included, is written as null.
        out += "null";
    }
}

void CompactJson::writeText (std::string& out, const juce::String& text)
{
    append (out, quoteJson (text));
}
