#include "emulator/CompactJson.h"
#include "protocol/quoteJson.h"

juce::String CompactJson::toString (const juce::var& value)
{
    juce::String out;
    write (out, value);
    return out;
}

void CompactJson::write (juce::String& out, const juce::var& value)
{
    if (value.isBool())
    {
        out << ((bool) value ? "true" : "false");
    }
    else if (value.isInt() || value.isInt64())
    {
        out << juce::String ((juce::int64) value);
    }
    else if (value.isDouble())
    {
        out << juce::JSON::toString (value);
    }
    else if (value.isString())
    {
        writeText (out, value.toString());
    }
    else if (const auto* array = value.getArray())
    {
        out << '[';

        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << ',';

            write (out, array->getReference (i));
        }

        out << ']';
    }
    else if (auto* object = value.getDynamicObject())
    {
        out << '{';
        bool first = true;

        for (const auto& property : object->getProperties())
        {
            if (! first)
                out << ',';

            first = false;
            writeText (out, property.name.toString());
            out << ':';
            write (out, property.value);
        }

        out << '}';
    }
    else
    {
        out << "null";
    }
}

void CompactJson::writeText (juce::String& out, const juce::String& text)
{
    out << quoteJson (text);
}
