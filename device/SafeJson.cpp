/*
 * Parses JSON text into a juce::var tree by feeding nlohmann's SAX parser into VarBuilder, whose
 * callbacks assemble the tree with two parallel stacks instead of recursion. parse skips leading
 * white space and checks the opening bracket itself, then hands the rest to the parser. The
 * builder's first failure message becomes the Result's text. Each open container sits on
 * containers with its pending member name at the same depth in keys, and a container is attached
 * to its parent only when it closes.
 */
#include "device/SafeJson.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
    using Json = nlohmann::json;

    // Builds the juce::var tree from the parser's events. The parser keeps its
    // own explicit stack, so nothing here recurses either.
    class VarBuilder
    {
    public:
        // Set by add when a value completes with no container open, so it ends up holding the
        // outermost value.
        juce::var root;
        // Stays empty while parsing goes well; parse uses it as the failure text.
        juce::String error;

        bool null()                { return add ({}); }
        bool boolean (bool value)  { return add (value); }

        bool number_integer (Json::number_integer_t value)
        {
            // Magnitudes below 2^31 are int, as JUCE's parser types them; so -2^31 is int64.
            if (value >= -std::numeric_limits<int>::max() && value <= std::numeric_limits<int>::max())
                return add (static_cast<int> (value));

            return add (static_cast<juce::int64> (value));
        }

        bool number_unsigned (Json::number_unsigned_t value)
        {
            // Non-negative values up to the int maximum stay int and those up to the int64 maximum
            // become int64; larger ones, up to 2^64 - 1, can only be held as double.
            if (value <= static_cast<Json::number_unsigned_t> (std::numeric_limits<int>::max()))
                return add (static_cast<int> (value));

            if (value <= static_cast<Json::number_unsigned_t> (std::numeric_limits<juce::int64>::max()))
                return add (static_cast<juce::int64> (value));

            return add (static_cast<double> (value));
        }

        bool number_float (Json::number_float_t value, const Json::string_t&)
        {
            return add (value);
        }

        bool string (Json::string_t& value)
        {
            if (! isStorable (value))
                return false;

            // The length is passed, so the bytes need no terminating zero; isStorable has already
            // refused embedded zeros.
            return add (juce::String::fromUTF8 (value.data(), static_cast<int> (value.size())));
        }

        bool binary (Json::binary_t&)
        {
            return fail ("Binary values are not JSON");
        }

        bool start_object (std::size_t)
        {
            return open (juce::var (new juce::DynamicObject()));
        }

        bool key (Json::string_t& name)
        {
            if (! isStorable (name))
                return false;

            // Nothing can be looked up under an empty name; keep the rest of the object.
            keys.back() = name.empty() ? juce::Identifier() : juce::Identifier (juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())));
            return true;
        }

        bool end_object()  { return close(); }

        bool start_array (std::size_t)
        {
            return open (juce::var (juce::Array<juce::var>()));
        }

        bool end_array()   { return close(); }

        bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception& problem)
        {
            return fail (problem.what());
        }

    private:
        std::vector<juce::var> containers;
        std::vector<juce::Identifier> keys;

        bool fail (const juce::String& message)
        {
            if (error.isEmpty())
                error = message;

            return false;
        }

        // A juce::String ends at its first zero character, so a text holding one
        // would silently lose its tail.
        bool isStorable (const Json::string_t& text)
        {
            if (std::memchr (text.data(), 0, text.size()) != nullptr)
                return fail ("A string holds U+0000");

            return true;
        }

        bool open (juce::var container)
        {
            // Depth counts open containers: 64 levels nest, and the 65th opening fails, which ends
            // the parse.
            if (containers.size() >= static_cast<size_t> (SafeJson::maxNestingDepth))
                return fail ("JSON nested too deeply");

            containers.push_back (std::move (container));
            // keys grows in step with containers; the new slot stays invalid until an object's
            // first key arrives, and an array never uses it.
            keys.emplace_back();
            return true;
        }

        bool close()
        {
            // After the pop, keys.back() is again the parent's pending name, so add files the
            // finished container under the key read before it opened; for {"a":[1]}, the array [1]
            // lands under "a" when end_array runs.
            auto finished = std::move (containers.back());
            containers.pop_back();
            keys.pop_back();
            return add (std::move (finished));
        }

        bool add (juce::var value)
        {
            if (containers.empty())
            {
                root = std::move (value);
                return true;
            }

            auto& container = containers.back();

            // An object member whose key was empty leaves keys.back() invalid and is dropped here;
            // a repeated key overwrites the earlier value through setProperty.
            if (auto* array = container.getArray())
                array->add (std::move (value));
            else if (keys.back().isValid())
                container.getDynamicObject()->setProperty (keys.back(), std::move (value));

            return true;
        }
    };

    // The white space JUCE's reader skips before the document.
    bool isLeadingSpace (char c)
    {
        // Space, and tab through carriage return (bytes 9 to 13).
        return c == ' ' || (c >= '\t' && c <= '\r');
    }
}

juce::Result SafeJson::parse (const juce::String& text, juce::var& result)
{
    // Cleared first, so every failure return leaves result void.
    result = juce::var();

    const auto* begin = text.toRawUTF8();
    const auto* end = begin + text.getNumBytesAsUTF8();

    while (begin != end && isLeadingSpace (*begin))
        ++begin;

    // Nothing but white space counts as success with a void result.
    if (begin == end)
        return juce::Result::ok();

    // Checked here so that a bare scalar such as 42 at the top level is refused, although the
    // parser would accept it.
    if (*begin != '{' && *begin != '[')
        return juce::Result::fail ("Expected '{' or '['");

    VarBuilder builder;

    // Not strict: the parser stops after the first complete value.
    if (! Json::sax_parse (begin, end, &builder, nlohmann::json::input_format_t::json, false))
        return juce::Result::fail (builder.error.isNotEmpty() ? builder.error : juce::String ("Invalid JSON"));

    result = std::move (builder.root);
    return juce::Result::ok();
}
