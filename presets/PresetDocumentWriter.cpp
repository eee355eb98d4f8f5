/*
 * Rewrites a preset's JSON text with a control list's edits while copying every untouched byte. A
 * Scanner walks the UTF-8 bytes once and records byte offsets of the top-level "controls" array,
 * its elements, and the members of object elements. writeEdits then rebuilds the text from those
 * offsets: it drops the elements of removed controls, and passes kept ones through renderElement,
 * which splices new quoted values over old value ranges or appends them before the element's
 * closing brace. All offsets point into the one std::string made from the document, so that string
 * must stay unchanged until rendering ends.
 */
#include "presets/PresetDocumentWriter.h"
#include "protocol/quoteJson.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
    // A half-open byte range [begin, end) in the UTF-8 text.
    struct Span
    {
        size_t begin = 0, end = 0;
    };

    // Keys are decoded so that an escaped key still matches "name" or "color"; values are kept
    // only as raw byte ranges, to be copied or overwritten.
    struct Member
    {
        std::string key;   // decoded
        Span value;
    };

    // span runs from the element's first byte to just past its last; members and closingBrace are
    // filled only when isObject is set.
    struct Element
    {
        Span span;
        bool isObject = false;
        std::vector<Member> members;
        size_t closingBrace = 0;   // of an object element
    };

    // open and close are the byte offsets of the array's '[' and ']'.
    struct ControlsArray
    {
        size_t open = 0, close = 0;   // the brackets
        std::vector<Element> elements;
    };

    // getBytesRequiredFor gives the length n of the encoding, so only the bytes written into the
    // four-byte buffer are appended.
    void appendUtf8 (std::string& out, juce::uint32 c)
    {
        char bytes[4];
        const auto n = juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) c);
        juce::CharPointer_UTF8 (bytes).write ((juce::juce_wchar) c);
        out.append (bytes, n);
    }

    // Finds, without recursion, where things are in a JSON text: the top-level
    // object's last "controls" member and, when that is an array, its elements
    // and the members of those that are objects. Accepts at least what the
    // app's JSON reader accepts (also single-quoted values and trailing commas,
    // which that reader refuses); anything else fails the scan and nothing is
    // written.
    class Scanner
    {
    public:
        // Holds a reference, so the scanned string must outlive the Scanner.
        explicit Scanner (const std::string& textToScan) : s (textToScan) {}

        // controls stays empty unless the top-level object has an array "controls". Success needs
        // the whole text to be one object followed only by white space.
        bool scanDocument (std::optional<ControlsArray>& controls)
        {
            skipSpace();
            if (! take ('{'))
                return false;

            std::vector<Member> members;
            size_t close = 0;
            // The opening brace is already consumed; scanObjectMembers reads through the matching
            // '}'.
            if (! scanObjectMembers (members, close, true, &controls))
                return false;

            skipSpace();
            return pos == s.size();
        }

    private:
        // Reads members after an already-taken '{', up to and including its '}', whose offset goes
        // to closingBrace. "controls" is inspected only when topLevel is set; controls may be null
        // only when topLevel is false.
        bool scanObjectMembers (std::vector<Member>& members, size_t& closingBrace, bool topLevel,
                                std::optional<ControlsArray>* controls)
        {
            for (;;)
            {
                skipSpace();
                if (peek() == '}')
                {
                    closingBrace = pos++;
                    return true;
                }

                if (peek() != '"')
                    return false;

                Member member;
                if (! scanString (&member.key))
                    return false;

                skipSpace();
                if (! take (':'))
                    return false;
                skipSpace();

                member.value.begin = pos;

                if (topLevel && member.key == "controls")
                {
                    // A later "controls" replaces an earlier one, as in the reader.
                    controls->reset();
                    // A "controls" that is not an array is skipped. Because of the reset above, it
                    // also clears an earlier array, and writeEdits then reports no list.
                    if (peek() == '[')
                    {
                        ControlsArray array;
                        if (! scanControls (array))
                            return false;
                        *controls = std::move (array);
                    }
                    else if (! skipValue())
                    {
                        return false;
                    }
                }
                else if (! skipValue())
                {
                    return false;
                }

                member.value.end = pos;
                members.push_back (std::move (member));

                skipSpace();
                // After a value there must be a comma or '}'. A comma followed by '}' loops back
                // and closes the object, which is how trailing commas pass; two members with no
                // comma between them fail.
                if (take (','))
                    continue;
                if (peek() == '}')
                    continue;
                return false;
            }
        }

        // Called with pos on '['. Object elements get their members recorded; any other element is
        // only skipped and kept as a raw range.
        bool scanControls (ControlsArray& array)
        {
            array.open = pos++;

            for (;;)
            {
                skipSpace();
                if (peek() == ']')
                {
                    array.close = pos++;
                    return true;
                }

                Element element;
                element.span.begin = pos;

                if (peek() == '{')
                {
                    ++pos;
                    element.isObject = true;
                    if (! scanObjectMembers (element.members, element.closingBrace, false, nullptr))
                        return false;
                }
                else if (! skipValue())
                {
                    return false;
                }

                element.span.end = pos;
                array.elements.push_back (std::move (element));

                skipSpace();
                if (take (','))
                    continue;
                if (peek() == ']')
                    continue;
                return false;
            }
        }

        // Any value, containers included, by counting brackets: deep nesting
        // costs no stack.
        bool skipValue()
        {
            const auto c = peek();

            if (c == '"' || c == '\'')
                return scanString (nullptr);

            if (c == '{' || c == '[')
            {
                // The bracket stack lives in a vector, so depth costs heap memory, not call stack.
                // Strings are skipped whole, so brackets inside them are not counted.
                std::vector<char> closers;
                while (pos < s.size())
                {
                    const auto d = s[pos];
                    if (d == '"' || d == '\'')
                    {
                        if (! scanString (nullptr))
                            return false;
                        continue;
                    }

                    ++pos;
                    if (d == '{')
                        closers.push_back ('}');
                    else if (d == '[')
                        closers.push_back (']');
                    else if (d == '}' || d == ']')
                    {
                        // A closer that does not match the latest opener, as in "[}", fails the
                        // scan.
                        if (closers.empty() || closers.back() != d)
                            return false;
                        closers.pop_back();
                        if (closers.empty())
                            return true;
                    }
                }
                // The text ended before every bracket was closed.
                return false;
            }

            // A number or a literal: up to the next separator.
            const auto start = pos;
            // A bare token runs to white space, a comma or a closing bracket; its spelling is not
            // checked here.
            while (pos < s.size() && ! isSpace (s[pos]) && s[pos] != ',' && s[pos] != '}' && s[pos] != ']')
                ++pos;
            // An empty token, as when a comma directly follows a colon, or the text ends, fails.
            return pos > start;
        }

        // Called with pos on the opening quote. Either quote kind may start a string, and only the
        // same kind ends it, so the other kind inside is plain text. Only keys are decoded;
        // skipped values pass nullptr.
        bool scanString (std::string* decoded)
        {
            const auto quoteChar = s[pos++];

            while (pos < s.size())
            {
                const auto c = s[pos++];
                if (c == quoteChar)
                    return true;

                if (c != '\\')
                {
                    if (decoded != nullptr)
                        decoded->push_back (c);
                    continue;
                }

                // A backslash as the last byte leaves the string unterminated.
                if (pos >= s.size())
                    return false;

                const auto e = s[pos++];

                if (e == 'u')
                {
                    juce::uint32 code = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        if (pos >= s.size())
                            return false;
                        const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) s[pos++]);
                        if (digit < 0)
                            return false;
                        code = (code << 4) | (juce::uint32) digit;
                    }
                    if (decoded != nullptr)
                        appendUtf8 (*decoded, code == 0 ? 0xFFFDu : code);
                    continue;
                }

                // When not decoding, the escaped character is just consumed; this is what keeps
                // "\"" from ending the string.
                if (decoded == nullptr)
                    continue;

                switch (e)
                {
                    case 'b': decoded->push_back ('\b'); break;
                    case 'f': decoded->push_back ('\f'); break;
                    case 'n': decoded->push_back ('\n'); break;
                    case 'r': decoded->push_back ('\r'); break;
                    case 't': decoded->push_back ('\t'); break;
                    case 'a': decoded->push_back ('\a'); break;
                    // Any other escape, including "\"", "\\" and "\/", decodes to the character
                    // itself.
                    default:  decoded->push_back (e); break;
                }
            }

            return false;
        }

        static bool isSpace (char c)
        {
            return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
        }

        void skipSpace()
        {
            while (pos < s.size() && isSpace (s[pos]))
                ++pos;
        }

        // Past the end this returns '\0', so comparisons with real characters fail there instead
        // of reading out of range.
        char peek() const { return pos < s.size() ? s[pos] : '\0'; }

        bool take (char c)
        {
            if (peek() != c)
                return false;
            ++pos;
            return true;
        }

        const std::string& s;
        size_t pos = 0;
    };

    // A byte range of the original element to be swapped for text.
    struct Replacement
    {
        size_t begin, end;
        std::string text;
    };

    std::string utf8Of (const juce::String& text)
    {
        // toStdString gives UTF-8 bytes, so every Span is a byte offset, not a character index.
        return text.toStdString();
    }

    // One element with its edited values in place; appended when missing.
    std::string renderElement (const std::string& s, const Element& element,
                               const ControlRecord& loaded, const ControlRecord& current)
    {
        // A non-object element is copied verbatim, and its edits are not written.
        if (! element.isObject)
            return s.substr (element.span.begin, element.span.end - element.span.begin);

        std::vector<Replacement> replacements;
        std::string appended;

        // Writes the value quoted by quoteJson over every member with this key. When the key is
        // absent, the pair goes to appended, to be placed before the closing brace.
        const auto write = [&] (const char* key, const juce::String& value)
        {
            const auto literal = utf8Of (quoteJson (value));
            bool found = false;

            // Every occurrence, so a duplicate key cannot bring the old value back.
            for (const auto& member : element.members)
            {
                if (member.key == key)
                {
                    replacements.push_back ({ member.value.begin, member.value.end, literal });
                    found = true;
                }
            }

            if (! found)
            {
                // Only the first appended pair in an element with no members goes without a comma.
                // For example, {"type":"knob"} with a new name and colour ends as
                // {"type":"knob","name":"…","color":"…"}.
                const bool first = element.members.empty() && appended.empty();
                appended += (first ? "" : ",") + std::string ("\"") + key + "\":" + literal;
            }
        };

        // Only fields that differ are written; the comparison here is exact, so a colour changed
        // only in case is still written.
        if (current.name != loaded.name)
            write ("name", current.name);
        if (current.colour != loaded.colour)
            write ("color", current.colour);

        // Replacements are sorted by start so the copy below walks forward once; two different
        // members never share a range.
        std::sort (replacements.begin(), replacements.end(),
                   [] (const Replacement& a, const Replacement& b) { return a.begin < b.begin; });

        std::string out;
        auto at = element.span.begin;
        for (const auto& r : replacements)
        {
            out.append (s, at, r.begin - at);
            out += r.text;
            at = r.end;
        }

        // This copies the rest up to the brace, then the appended pairs, then the brace itself
        // through the element's end.
        out.append (s, at, element.closingBrace - at);
        out += appended;
        out.append (s, element.closingBrace, element.span.end - element.closingBrace);
        return out;
    }

    // A control counts as edited when it was removed or when its name or colour differs.
    bool isEdited (const ControlRecord& loaded, const ControlRecord& current)
    {
        return ! current.present || current.name != loaded.name || current.colour != loaded.colour;
    }
}

PresetDocumentWriter::Outcome PresetDocumentWriter::writeEdits (const ControlList& list)
{
    return writeEdits (list.getDocumentText(), list.getLoadedRecords(), list.getRecords());
}

PresetDocumentWriter::Outcome PresetDocumentWriter::writeEdits (const juce::String& documentText,
                                                                const juce::Array<ControlRecord>& loaded,
                                                                const juce::Array<ControlRecord>& current)
{
    Outcome outcome;

    // loaded and current are paired by index, so they must have the same size.
    if (loaded.size() != current.size())
    {
        outcome.error = "The control list does not match the preset document.";
        return outcome;
    }

    const auto s = utf8Of (documentText);
    std::optional<ControlsArray> controls;

    if (! Scanner (s).scanDocument (controls))
    {
        outcome.error = "The preset document cannot be read.";
        return outcome;
    }

    if (! controls.has_value())
    {
        outcome.error = "The preset document has no list of controls.";
        return outcome;
    }

    const auto& elements = controls->elements;

    // Each element must match one loaded record in order; a different count refuses the write.
    if ((int) elements.size() != loaded.size())
    {
        outcome.error = "The control list does not match the preset document.";
        return outcome;
    }

    // out starts with every byte up to and including '['.
    std::string out (s, 0, controls->open + 1);
    // Index of the last element kept so far, or -1 when none is kept yet.
    int previous = -1;

    for (int i = 0; i < (int) elements.size(); ++i)
    {
        const auto& before = loaded.getReference (i);
        const auto& after = current.getReference (i);

        if (isEdited (before, after))
            ++outcome.editedControls;

        // A removed control's element is left out, but it still counted as edited above.
        if (! after.present)
            continue;

        // With elements A, B and C and B removed, the output is "[", the white space before A, A,
        // the separator that followed A, C, then what followed C.
        const auto& element = elements[(size_t) i];

        // White space before the first kept element; after that, the separator
        // that followed the previous kept element in the document.
        if (previous < 0)
            out.append (s, controls->open + 1, elements.front().span.begin - (controls->open + 1));
        else
            out.append (s, elements[(size_t) previous].span.end,
                        elements[(size_t) previous + 1].span.begin - elements[(size_t) previous].span.end);

        out += renderElement (s, element, before, after);
        previous = i;
    }

    // The tail between the last element and ']' is kept only when some element was kept; when all
    // are removed, the array becomes "[]".
    if (previous >= 0)
        out.append (s, elements.back().span.end, controls->close - elements.back().span.end);

    out.append (s, controls->close, std::string::npos);

    outcome.ok = true;
    // The bytes are turned back into a juce::String as UTF-8.
    outcome.text = juce::String::fromUTF8 (out.data(), (int) out.size());
    return outcome;
}
