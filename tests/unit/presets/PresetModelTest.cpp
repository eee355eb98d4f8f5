/*
 * Tests how ControlList reads the controls of a preset document into records, and how
 * PresetSummary keeps a preset's name and validity across parses.
 */
#include "device/PresetSummary.h"
#include "presets/ControlList.h"

#include <gtest/gtest.h>

namespace
{
    TEST (ControlList, ReadsEachControl)
    {
        ControlList list;
        ASSERT_TRUE (list.parse (R"({"name":"Live","controls":[
            {"id":1,"pageId":1,"name":"Cutoff","color":"F45C51","type":"Knob","extra":[1,2]},
            {"id":36,"pageId":12,"name":"Last","color":"529DEC","type":"Fader"},
            {"id":37,"pageId":1,"name":"Wraps","color":"","type":"Button"},
            {"id":40,"pageId":"2","name":5,"type":"Knob"},
            {"id":0,"pageId":0},
            {"id":-1,"pageId":1},
            {"id":2.9,"pageId":1.5},
            "not an object"
        ]})"));

        // Each slot is id minus one and each page is pageId minus one: id 36 gives 35, pageId 12
        // gives 11, and a string pageId "2" gives 1. Fractions are cut, so 2.9 and 1.5 give 1 and
        // 0. An entry that is not an object gives -1 and -1, as id 0 and pageId 0 do. Names are
        // read as text, so 5 becomes "5", and absent members read as empty.
        struct Expected { int slot, page; const char* colour; const char* name; const char* type; };
        const Expected expected[] = {
            { 0, 0, "F45C51", "Cutoff", "Knob" },
            { 35, 11, "529DEC", "Last", "Fader" },
            { 0, 0, "", "Wraps", "Button" },
            { 3, 1, "", "5", "Knob" },
            { -1, -1, "", "", "" },
            { -2, 0, "", "", "" },
            { 1, 0, "", "", "" },
            { -1, -1, "", "", "" },
        };

        ASSERT_EQ (list.size(), 8);
        for (int i = 0; i < list.size(); ++i)
        {
            const auto& record = list[i];
            EXPECT_EQ (record.slotIndex, expected[i].slot) << i;
            EXPECT_EQ (record.page, expected[i].page) << i;
            EXPECT_EQ (record.colour, expected[i].colour) << i;
            EXPECT_EQ (record.name, expected[i].name) << i;
            EXPECT_EQ (record.type, expected[i].type) << i;
            // Every entry becomes a record, whatever it holds.
            EXPECT_TRUE (record.present) << i;
        }
    }

    TEST (ControlList, DocumentsWithoutControlsParseToNothing)
    {
        // Each document parses without error yet gives no records: an empty list, no controls key,
        // controls as an object, and a top-level array.
        for (auto text : { R"({"controls":[]})", R"({"name":"x"})", R"({"controls":{"id":1}})", R"([1,2])" })
        {
            ControlList list;
            EXPECT_TRUE (list.parse (text)) << text;
            EXPECT_EQ (list.size(), 0) << text;
        }
    }

    TEST (ControlList, ParseAppendsAndLoadReplacesOnlyOnSuccess)
    {
        ControlList list;
        ASSERT_TRUE (list.parse (R"({"controls":[{"id":1,"pageId":1}]})"));
        ASSERT_TRUE (list.parse (R"({"controls":[{"id":2,"pageId":1}]})"));
        EXPECT_EQ (list.size(), 2);

        // The address of the first record is kept to show that a failed parse or load leaves the
        // records where they were.
        auto* held = &list[0];
        EXPECT_FALSE (list.parse ("{broken"));
        EXPECT_FALSE (list.load ("{broken"));
        EXPECT_EQ (list.size(), 2) << "a bad document keeps the last good list";
        EXPECT_EQ (held, &list[0]);

        ASSERT_TRUE (list.load (R"({"controls":[{"id":5,"pageId":3,"name":"New"}]})"));
        ASSERT_EQ (list.size(), 1);
        EXPECT_EQ (list[0].name, "New");
        // id 5 and pageId 3 give slot 4 and page 2.
        EXPECT_EQ (list[0].slotIndex, 4);
        EXPECT_EQ (list[0].page, 2);
    }

    TEST (PresetSummary, NameAndValidity)
    {
        PresetSummary summary;
        EXPECT_EQ (summary.name, "");
        EXPECT_FALSE (summary.valid);

        EXPECT_TRUE (summary.parse (R"({"name":"Live Set"})"));
        EXPECT_EQ (summary.name, "Live Set");
        EXPECT_TRUE (summary.valid);

        // A failed parse keeps the name and validity from the last good one.
        EXPECT_FALSE (summary.parse ("not json"));
        EXPECT_EQ (summary.name, "Live Set");
        EXPECT_TRUE (summary.valid);

        // Valid JSON without a name still counts as valid, with an empty name.
        EXPECT_TRUE (summary.parse (R"({"controls":[]})"));
        EXPECT_EQ (summary.name, "");
        EXPECT_TRUE (summary.valid);

        summary.reset();
        EXPECT_EQ (summary.name, "");
        EXPECT_FALSE (summary.valid);
        EXPECT_TRUE (summary.document.isVoid());
    }
}
