// Control edits (renames, new colours, removals, picked from the input's bytes)
// written into any preset document. Whenever the document is one JSON
// object, the writer succeeds; reading its text back gives the edited records;
// its tree is the document's tree with the edits made; and, when no element
// is removed and no key added, every byte outside the edited values is the
// document's.
#include "device/SafeJson.h"
#include "presets/ControlList.h"
#include "presets/PresetDocumentWriter.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/VarComparison.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    const char* const names[] = { "Drive", "Gr\u00f6\u00dfe", "Say \"hi\"", "back\\slash", "line\nbreak\ttab",
                                  "\x01", "", "{\"json\":[1]}", "\xf0\x9f\x8e\xb9", "name" };
    const char* const colours[] = { "529DEC", "", "\"", "color" };

    // JSON tokens as bytes: a string with its quotes, one punctuation character,
    // a run of white space, or a run of anything else (numbers, literals).
    // White space is what the app's readers skip: tab to carriage return and blank.
    struct Token { size_t begin, end; char kind; };
    const std::string space (" \t\n\v\f\r");

    std::vector<Token> tokenize (const std::string& s)
    {
        std::vector<Token> tokens;
        size_t i = 0;
        while (i < s.size())
        {
            const auto start = i;
            const char c = s[i];
            if (c == '"' || c == '\'')
            {
                for (++i; i < s.size() && s[i] != c; ++i)
                    if (s[i] == '\\')
                        ++i;
                i = std::min (i + 1, s.size());
                tokens.push_back ({ start, i, '"' });
            }
            else if (std::string ("{}[]:,").find (c) != std::string::npos)
            {
                tokens.push_back ({ start, ++i, c });
            }
            else if (space.find (c) != std::string::npos)
            {
                while (i < s.size() && space.find (s[i]) != std::string::npos)
                    ++i;
                tokens.push_back ({ start, i, ' ' });
            }
            else
            {
                while (i < s.size() && std::string ("{}[]:,\"'").find (s[i]) == std::string::npos && space.find (s[i]) == std::string::npos)
                    ++i;
                tokens.push_back ({ start, i, 'a' });
            }
        }
        return tokens;
    }

    // True when nothing but white space follows the first value.
    bool isOneValue (const std::vector<Token>& tokens)
    {
        int depth = 0;
        bool ended = false;
        for (const auto& t : tokens)
        {
            if (t.kind == ' ')
                continue;
            if (ended)
                return false;
            depth += (t.kind == '{' || t.kind == '[') ? 1 : (t.kind == '}' || t.kind == ']') ? -1 : 0;
            ended = depth == 0;
        }
        return ended;
    }

    juce::String decodedKey (const std::string& s, const Token& t)
    {
        juce::var array;
        if (SafeJson::parse ("[" + juce::String::fromUTF8 (s.data() + t.begin, (int) (t.end - t.begin)) + "]", array).failed())
            return {};
        return array[0].toString();
    }

    // The text with the value of every "name" and "color" member replaced by one
    // marker byte.
    std::string withoutNamesAndColours (const std::string& s)
    {
        const auto tokens = tokenize (s);
        std::string out;
        size_t i = 0;
        const auto skipSpace = [&] { while (i < tokens.size() && tokens[i].kind == ' ') out.append (s, tokens[i].begin, tokens[i].end - tokens[i].begin), ++i; };

        while (i < tokens.size())
        {
            const auto& t = tokens[i];
            out.append (s, t.begin, t.end - t.begin);
            ++i;
            if (t.kind != '"')
                continue;

            auto j = i;
            while (j < tokens.size() && tokens[j].kind == ' ')
                ++j;
            if (j == tokens.size() || tokens[j].kind != ':')
                continue;
            const auto key = decodedKey (s, t);
            if (key != "name" && key != "color")
                continue;

            skipSpace();
            out += ':';
            ++i;
            skipSpace();
            out += '\x01';
            for (int depth = 0; i < tokens.size(); )
            {
                const auto kind = tokens[i++].kind;
                depth += (kind == '{' || kind == '[') ? 1 : (kind == '}' || kind == ']') ? -1 : 0;
                if (depth == 0)
                    break;
            }
        }
        return out;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    // The input is the document, so that any JSON text is a seed; the edits
    // follow from its bytes.
    const auto document = fuzzText (data, size);
    juce::Random random (static_cast<juce::int64> (std::hash<std::string> {} (std::string (reinterpret_cast<const char*> (data), size))));
    std::vector<juce::uint8> edits ((size_t) random.nextInt (8));
    for (auto& edit : edits)
        edit = static_cast<juce::uint8> (random.nextInt (256));
    const auto editCount = edits.size();

    ControlList list;
    if (! list.load (document) || list.size() == 0)
        return 0;

    juce::var tree;
    FUZZ_CHECK (SafeJson::parse (document, tree).wasOk());
    auto* elements = tree.getProperty ("controls", {}).getArray();
    FUZZ_CHECK (elements != nullptr && elements->size() == list.size());

    // The edits, made on the records as the editor makes them. Only controls
    // that are objects can be shown, so only they are edited.
    for (size_t e = 0; e < editCount; ++e)
    {
        const int index = edits[e] % list.size();
        auto record = list[index];
        if (! elements->getReference (index).isObject() || ! record.present)
            continue;

        const auto choice = (size_t) edits[e] / 16;
        if (choice < 8)
            record.name = juce::String::fromUTF8 (names[(choice + e) % std::size (names)]);
        else if (choice < 12)
            record.colour = colours[choice - 8];
        else if (choice < 15)
        {
            record.name = juce::String::fromUTF8 (names[choice % std::size (names)]);
            record.colour = colours[choice % std::size (colours)];
        }
        else
            record.present = false;

        list.setRecord (index, record);
    }

    // The same edits on the document's tree, as the document should show them:
    // an edited value in its place, a missing one added at the end.
    bool removedOrAdded = false;
    for (int i = list.size(); --i >= 0;)
    {
        const auto& record = list[i];
        const auto& before = list.getLoadedRecords().getReference (i);
        auto* element = elements->getReference (i).getDynamicObject();
        if (! record.present)
        {
            elements->remove (i);
            removedOrAdded = true;
            continue;
        }
        if (record.name != before.name)
        {
            removedOrAdded = removedOrAdded || ! element->hasProperty ("name");
            element->setProperty ("name", record.name);
        }
        if (record.colour != before.colour)
        {
            removedOrAdded = removedOrAdded || ! element->hasProperty ("color");
            element->setProperty ("color", record.colour);
        }
    }

    const auto outcome = PresetDocumentWriter::writeEdits (list);
    const auto original = document.toStdString();

    if (! isOneValue (tokenize (original)))
    {
        FUZZ_CHECK (! outcome.ok && outcome.error.isNotEmpty());
        return 0;
    }
    FUZZ_CHECK (outcome.ok, outcome.error);

    // Read back as the app reads a preset: the edited records, the removed gone.
    ControlList reread;
    FUZZ_CHECK (reread.load (outcome.text), outcome.text);
    int kept = 0;
    for (int i = 0; i < list.size(); ++i)
    {
        if (! list[i].present)
            continue;
        FUZZ_CHECK (kept < reread.size());
        const auto& a = reread[kept++];
        const auto& b = list[i];
        FUZZ_CHECK (a.name == b.name && a.colour == b.colour && a.slotIndex == b.slotIndex && a.page == b.page
                    && a.type == b.type, "control " + juce::String (i) + " in " + outcome.text);
    }
    FUZZ_CHECK (kept == reread.size());

    juce::var rewritten;
    FUZZ_CHECK (SafeJson::parse (outcome.text, rewritten).wasOk());
    const auto difference = VarComparison::difference (rewritten, tree);
    FUZZ_CHECK (difference.isEmpty(), difference + " in " + outcome.text);

    if (! list.hasEdits())
        FUZZ_CHECK (outcome.text == document);
    else if (! removedOrAdded)
        FUZZ_CHECK (withoutNamesAndColours (outcome.text.toStdString()) == withoutNamesAndColours (original), outcome.text);

    return 0;
}
