/*
 * Tests PresetDocumentWriter, which writes a ControlList's edits back into the preset document
 * text it was loaded from. rewrite loads a document, applies an edit through rename, recolour or
 * removeControl, and calls writeEdits. Results are compared as exact text, so the writer may
 * change only the edited values and drop removed elements, leaving everything else byte for byte.
 * Other tests use the overload that takes the text with the loaded and current records directly,
 * to feed it mismatched text or very deep nesting. The last test follows how ControlList::hasEdits
 * tracks those records.
 */
#include "device/SafeJson.h"
#include "presets/PresetDocumentWriter.h"

#include <gtest/gtest.h>

namespace
{
    // Loads the document, lets the test edit the records, and writes the edits back.
    PresetDocumentWriter::Outcome rewrite (const juce::String& document, const std::function<void (ControlList&)>& edit)
    {
        ControlList list;
        EXPECT_TRUE (list.load (document)) << document;
        edit (list);
        return PresetDocumentWriter::writeEdits (list);
    }

    // The edits as the preset's edit history makes them.
    void rename (ControlList& list, int index, const juce::String& name)
    {
        auto record = list[index];
        record.name = name;
        list.setRecord (index, record);
    }

    void recolour (ControlList& list, int index, const juce::String& colour)
    {
        auto record = list[index];
        record.colour = colour;
        list.setRecord (index, record);
    }

    void removeControl (ControlList& list, int index)
    {
        auto record = list[index];
        record.name = {};
        record.colour = {};
        record.present = false;
        list.setRecord (index, record);
    }

    // Three controls on page 1, framed by a leading version key and a trailing tail key, so every
    // case also shows that keys outside the controls array survive.
    const juce::String threeControls =
        R"({"version":3,"name":"Live","controls":[{"id":1,"pageId":1,"name":"A","color":"F45C51","type":"Knob"},)"
        R"({"id":2,"pageId":1,"name":"B","color":"529DEC","type":"Fader"},{"id":3,"pageId":1,"name":"C","color":"FFFFFF","type":"Knob"}],"tail":true})";

    TEST (PresetDocumentWriter, RewritesOnlyTheEditedValues)
    {
        struct Case
        {
            const char* name;
            juce::String document;
            std::function<void (ControlList&)> edit;
            juce::String expected;
            int editedControls;
        };

        // editedControls counts controls, not fields. Renaming one control and removing another
        // gives 2, and three edits spread over two controls also gives 2.
        const Case cases[] = {
            { "nothing edited", threeControls, [] (ControlList&) {}, threeControls, 0 },
            { "a rename", threeControls, [] (ControlList& l) { rename (l, 1, "Bee"); },
              threeControls.replace (R"("name":"B")", R"("name":"Bee")"), 1 },
            { "a new colour", threeControls, [] (ControlList& l) { recolour (l, 2, "03A598"); },
              threeControls.replace (R"("color":"FFFFFF")", R"("color":"03A598")"), 1 },
            { "first removed", threeControls, [] (ControlList& l) { removeControl (l, 0); },
              threeControls.replace (R"({"id":1,"pageId":1,"name":"A","color":"F45C51","type":"Knob"},)", ""), 1 },
            { "middle removed", threeControls, [] (ControlList& l) { removeControl (l, 1); },
              threeControls.replace (R"({"id":2,"pageId":1,"name":"B","color":"529DEC","type":"Fader"},)", ""), 1 },
            { "last removed", threeControls, [] (ControlList& l) { removeControl (l, 2); },
              threeControls.replace (R"(,{"id":3,"pageId":1,"name":"C","color":"FFFFFF","type":"Knob"})", ""), 1 },
            { "all removed", threeControls, [] (ControlList& l) { for (int i = 0; i < 3; ++i) removeControl (l, i); },
              R"({"version":3,"name":"Live","controls":[],"tail":true})", 3 },
            { "renamed and removed", threeControls, [] (ControlList& l) { rename (l, 0, "Z"); removeControl (l, 1); },
              R"({"version":3,"name":"Live","controls":[{"id":1,"pageId":1,"name":"Z","color":"F45C51","type":"Knob"},)"
              R"({"id":3,"pageId":1,"name":"C","color":"FFFFFF","type":"Knob"}],"tail":true})", 2 },
            { "missing keys are added at the end", R"({"controls":[{"id":1,"pageId":1},{}]})",
              [] (ControlList& l) { rename (l, 0, "N"); recolour (l, 0, "C44795"); recolour (l, 1, "FFFFFF"); },
              R"({"controls":[{"id":1,"pageId":1,"name":"N","color":"C44795"},{"color":"FFFFFF"}]})", 2 },
            { "duplicate keys all take the new value", R"({"controls":[{"name":"x","id":1,"name":"A"}]})",
              [] (ControlList& l) { rename (l, 0, "B"); }, R"({"controls":[{"name":"B","id":1,"name":"B"}]})", 1 },
            { "escaped key names are recognised", R"({"controls":[{"na\u006de":"A","id":1}]})",
              [] (ControlList& l) { rename (l, 0, "B"); }, R"({"controls":[{"na\u006de":"B","id":1}]})", 1 },
            { "the last controls array counts", R"({"controls":[{"name":"old"}],"controls":[{"name":"A"}]})",
              [] (ControlList& l) { rename (l, 0, "B"); }, R"({"controls":[{"name":"old"}],"controls":[{"name":"B"}]})", 1 },
            { "a number for a name becomes a text", R"({"controls":[{"name":5}]})",
              [] (ControlList& l) { rename (l, 0, "Five"); }, R"({"controls":[{"name":"Five"}]})", 1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Records pair with array elements by position. In the missing-keys case the empty
            // object {} is the second control, and it gains only its new colour, added as a key at
            // its end.
            const auto outcome = rewrite (c.document, c.edit);
            ASSERT_TRUE (outcome.ok) << outcome.error;
            EXPECT_EQ (outcome.text, c.expected);
            EXPECT_EQ (outcome.editedControls, c.editedControls);

            juce::var parsed;
            // Every output must still parse. This catches a stray comma left by a removal, since
            // the first and middle removals take the comma after the element and the last removal
            // takes the one before it.
            EXPECT_TRUE (SafeJson::parse (outcome.text, parsed).wasOk()) << outcome.text;
        }
    }

    TEST (PresetDocumentWriter, KeepsUnknownKeysOrderFormattingAndWhiteSpace)
    {
        const juce::String document =
            "{\n  \"zeta\" : 1.50,\n  \"name\" : \"Pr\\u00e9set\",\n  \"controls\" : [\n"
            "    { \"type\":\"Knob\", \"color\" : \"F45C51\", \"midi\":{\"cc\":74,\"range\":[0,127]}, \"name\" : \"Cut\\/off\", \"id\":1, \"pageId\":1, \"big\":12345678901234567890 },\n"
            "    { \"name\":\"Keep\", \"id\":2, \"pageId\":1, \"alpha\":1e3 }\n"
            "  ],\n  \"alpha\" : [ {\"nested\": \"]}\\\"\"} ],\n  \"empty\" : {}\n}\n";

        const auto outcome = rewrite (document, [] (ControlList& l) { rename (l, 0, "Drive"); recolour (l, 0, "529DEC"); });
        ASSERT_TRUE (outcome.ok) << outcome.error;

        // Only the two value tokens differ. The spaces around colons, the escaped preset name, the
        // 20-digit number, 1.50, 1e3 and the nested string holding ]} with an escaped quote all
        // come through unchanged. The old name's \/ escape is replaced whole.
        const auto expected = document.replace ("\"color\" : \"F45C51\"", "\"color\" : \"529DEC\"")
                                      .replace ("\"name\" : \"Cut\\/off\"", "\"name\" : \"Drive\"");
        EXPECT_EQ (outcome.text, expected);
    }

    TEST (PresetDocumentWriter, NamesWithNonAsciiAndSpecialCharacters)
    {
        // Quotes, backslashes, line breaks, tabs, a control character, an empty name and
        // JSON-looking text must each be written so that reading back gives the same string.
        const juce::String names[] = {
            juce::String::fromUTF8 ("Größe"), juce::String::fromUTF8 ("音量 🎛"), "Say \"hi\"", "back\\slash",
            "line\nbreak\ttab", juce::String::charToString (1) + "ctl", "", "{\"json\":[1]}",
        };

        for (const auto& name : names)
        {
            SCOPED_TRACE (name);
            const auto outcome = rewrite (threeControls, [&] (ControlList& l) { rename (l, 1, name); });
            ASSERT_TRUE (outcome.ok);

            // Read back the way the app reads a preset the controller sends.
            ControlList reread;
            ASSERT_TRUE (reread.load (outcome.text)) << outcome.text;
            ASSERT_EQ (reread.size(), 3);
            EXPECT_EQ (reread[1].name, name);
            // The rename must leave the neighbouring controls and the start of the document
            // exactly as they were.
            EXPECT_EQ (reread[0].name, "A");
            EXPECT_EQ (reread[2].name, "C");
            EXPECT_TRUE (outcome.text.startsWith (R"({"version":3,"name":"Live","controls":[{"id":1,)"));
        }

        const auto outcome = rewrite (threeControls, [&] (ControlList& l) { rename (l, 1, juce::String::fromUTF8 ("Größe")); });
        // Characters outside ASCII appear in the text as themselves, as UTF-8.
        EXPECT_TRUE (outcome.text.contains (juce::String::fromUTF8 ("\"name\":\"Größe\""))) << "non-ASCII stays UTF-8 in the document";
    }

    TEST (PresetDocumentWriter, NothingToWriteInto)
    {
        struct Case { const char* name; juce::String document; };
        // In the last case the later controls key is the one that counts, as in the earlier table,
        // so its valid first array is not used.
        const Case cases[] = {
            { "controls not an array", R"({"name":"x","controls":{"id":1}})" },
            { "no controls", R"({"name":"x"})" },
            { "an array at the top", R"([{"controls":[]}])" },
            { "later controls not an array", R"({"controls":[{"name":"A"}],"controls":7})" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            ControlList list;
            ASSERT_TRUE (list.load (c.document));
            // Each document loads without error yet gives no records and no edits. writeEdits
            // still fails with a message, because there is no controls array to write into.
            EXPECT_EQ (list.size(), 0);
            EXPECT_FALSE (list.hasEdits());

            const auto outcome = PresetDocumentWriter::writeEdits (list);
            EXPECT_FALSE (outcome.ok);
            EXPECT_TRUE (outcome.error.isNotEmpty());
        }
    }

    TEST (PresetDocumentWriter, RefusesTextThatDoesNotMatchTheList)
    {
        ControlList list;
        ASSERT_TRUE (list.load (threeControls));
        rename (list, 0, "X");

        struct Case { const char* name; juce::String text; };
        const Case cases[] = {
            { "fewer elements", R"({"controls":[{"name":"A"}]})" },
            { "broken text", R"({"controls":[{"name":"A"},{"name":"B"},{"name":"C"})" },
            { "unterminated string", R"({"controls":[{"name":"A)" },
            { "garbage after the document", threeControls + "x" },
            { "empty text", "" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The list came from three controls and holds one rename. Each text here either has a
            // different element count or cannot be scanned to its end, and must be refused with a
            // message.
            const auto outcome = PresetDocumentWriter::writeEdits (c.text, list.getLoadedRecords(), list.getRecords());
            EXPECT_FALSE (outcome.ok);
            EXPECT_TRUE (outcome.error.isNotEmpty());
        }
    }

    TEST (PresetDocumentWriter, DeepNestingElsewhereIsSkippedWithoutRecursion)
    {
        // 100000 nested brackets both inside the edited element and after the array. The writer
        // must step over all of them to reach and replace the name.
        const auto deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
        const juce::String document = R"({"controls":[{"name":"A","x":)" + deep + R"(}],"y":)" + deep + "}";
        // A bare record, slot 0 on page 0, named A. current differs from loaded only in the name,
        // so only that value is rewritten.
        const juce::Array<ControlRecord> loaded { ControlRecord { 0, 0, {}, "A", {}, true } };
        auto current = loaded;
        current.getReference (0).name = "B";

        const auto outcome = PresetDocumentWriter::writeEdits (document, loaded, current);
        ASSERT_TRUE (outcome.ok) << outcome.error;
        EXPECT_EQ (outcome.text, document.replace (R"("name":"A")", R"("name":"B")"));
    }

    TEST (ControlList, HasEditsFollowsTheRecordsAgainstTheDocument)
    {
        ControlList list;
        EXPECT_FALSE (list.hasEdits());
        ASSERT_TRUE (list.load (threeControls));
        EXPECT_EQ (list.getDocumentText(), threeControls);
        EXPECT_FALSE (list.hasEdits());

        // hasEdits compares the current records with the loaded ones, not with earlier edits, so
        // setting the original name back clears it.
        rename (list, 0, "A");
        EXPECT_FALSE (list.hasEdits()) << "the same name is no edit";
        rename (list, 0, "Other");
        EXPECT_TRUE (list.hasEdits());
        rename (list, 0, "A");
        EXPECT_FALSE (list.hasEdits());
        recolour (list, 2, "C44795");
        EXPECT_TRUE (list.hasEdits());

        ASSERT_TRUE (list.load (threeControls));
        EXPECT_FALSE (list.hasEdits()) << "a new document discards the edits";
        removeControl (list, 1);
        EXPECT_TRUE (list.hasEdits());

        // clear forgets the document as well, leaving empty text and no edits.
        list.clear();
        EXPECT_FALSE (list.hasEdits());
        EXPECT_EQ (list.getDocumentText(), "");
    }
}
