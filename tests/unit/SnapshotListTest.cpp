/*
 * Tests SnapshotList, which parses the controller's JSON snapshot list into records, finds a
 * record by bank and slot, and writes one record back as JSON in a six-line CRLF layout. load
 * either replaces every record or, on bad text, keeps the old ones in place. find returns a
 * reference into the records, or to a shared empty fallback. toJson reads the record as it is now,
 * so edits made through find's reference are written out.
 */
#include "snapshots/SnapshotList.h"

#include <gtest/gtest.h>

namespace
{
    TEST (SnapshotList, ReadsEachElement)
    {
        SnapshotList list;
        // Fields may come in any order, and unknown ones are ignored.
        ASSERT_TRUE (list.load (R"([
            {"slot":3,"name":"Verse","bankNumber":0,"color":"529DEC"},
            {"bankNumber":11,"slot":35,"name":"Outro","color":"F45C51","extra":true},
            {"slot":"5","name":12,"bankNumber":2.7},
            {"slot":true,"bankNumber":false},
            "not an object"
        ])"));

        struct Expected { int slot, bank; const char* color; const char* name; };
        // Values of other types are converted: slot "5" becomes 5, name 12 becomes "12",
        // bankNumber 2.7 becomes 2, true 1 and false 0. A missing colour is empty, and a
        // non-object element still gives a record of zeros, also marked in use.
        const Expected expected[] = {
            { 3, 0, "529DEC", "Verse" },
            { 35, 11, "F45C51", "Outro" },
            { 5, 2, "", "12" },
            { 1, 0, "", "" },
            { 0, 0, "", "" },
        };

        ASSERT_EQ (list.records.size(), 5);
        for (int i = 0; i < 5; ++i)
        {
            const auto& r = list.records.getReference (i);
            EXPECT_EQ (r.slot, expected[i].slot) << i;
            EXPECT_EQ (r.bankNumber, expected[i].bank) << i;
            EXPECT_EQ (r.color, expected[i].color) << i;
            EXPECT_EQ (r.name, expected[i].name) << i;
            EXPECT_TRUE (r.inUse) << i;
        }
    }

    TEST (SnapshotList, LoadReplacesOnlyOnSuccess)
    {
        SnapshotList list;
        ASSERT_TRUE (list.load (R"([{"slot":1,"bankNumber":1,"name":"A"}])"));
        // Kept across the failed loads to show that they leave the same record at the same
        // address.
        auto& held = list.find (1, 1);

        EXPECT_FALSE (list.load ("[{\"slot\":"));
        EXPECT_FALSE (list.load (R"({"slot":1})")) << "valid JSON that is not a list is no snapshot list";
        ASSERT_EQ (list.records.size(), 1) << "a bad text keeps the last good list";
        EXPECT_EQ (&held, &list.find (1, 1));

        EXPECT_TRUE (list.load ("[]"));
        EXPECT_TRUE (list.records.isEmpty());
    }

    TEST (SnapshotList, FindTakesTheFirstMatchOrAnEmptyFallback)
    {
        SnapshotList list;
        // Duplicates are kept, and find returns the first in list order.
        ASSERT_TRUE (list.load (R"([{"slot":4,"bankNumber":2,"name":"First"},{"slot":4,"bankNumber":2,"name":"Second"}])"));
        EXPECT_EQ (list.records.size(), 2);
        EXPECT_EQ (list.find (2, 4).name, "First");

        auto& missing = list.find (3, 9);
        // A miss returns the list's own fallback record rather than adding one.
        EXPECT_EQ (&missing, &list.fallback);
        EXPECT_TRUE (missing.name.isEmpty());
        EXPECT_TRUE (missing.color.isEmpty());
        EXPECT_FALSE (missing.inUse);
    }

    TEST (SnapshotList, ToJsonWritesSixCrLfLines)
    {
        SnapshotList list;
        ASSERT_TRUE (list.load (R"([{"slot":3,"bankNumber":0,"name":"Ch\u00f6r \"A\"","color":"03A598"}])"));

        // Keys come in the order slot, name, bankNumber, color, and the ö and quotes in the name
        // come out escaped.
        EXPECT_EQ (list.toJson (0, 3),
                   "{\r\n"
                   "  \"slot\": 3,\r\n"
                   "  \"name\": \"Ch\\u00f6r \\\"A\\\"\",\r\n"
                   "  \"bankNumber\": 0,\r\n"
                   "  \"color\": \"03A598\"\r\n"
                   "}");

        // A place the list does not hold: an empty snapshot at that place.
        EXPECT_EQ (list.toJson (5, 20),
                   "{\r\n"
                   "  \"slot\": 20,\r\n"
                   "  \"name\": \"\",\r\n"
                   "  \"bankNumber\": 5,\r\n"
                   "  \"color\": \"\"\r\n"
                   "}");
    }

    TEST (SnapshotList, ToJsonWritesOnlyJsonEscapesAndReadsBack)
    {
        struct Case { juce::String name; const char* escaped; };
        const Case cases[] = {
            { juce::String::charToString (7), "\\u0007" },                       // JUCE's writer would put \a
            { "a\\a" + juce::String::charToString (7) + "a", "a\\\\a\\u0007a" },  // a backslash before an a stays one
            { "tab\t" + juce::String::charToString (0x1F600), "tab\\t\\ud83d\\ude00" },
        };

        for (const auto& c : cases)
        {
            SnapshotList list;
            // Slot 2 and bank 1 come first, matching toJson (1, 2); a miss would give an empty
            // colour instead of F49500.
            list.records.add ({ 2, 1, "F49500", c.name, true });
            const auto json = list.toJson (1, 2);
            EXPECT_TRUE (json.contains ("\"name\": \"" + juce::String (c.escaped) + "\"")) << json;

            SnapshotList back;
            // Brackets make the single object a list, so load can show that the escapes read back
            // to the same name.
            ASSERT_TRUE (back.load ("[" + json + "]")) << json;
            ASSERT_EQ (back.records.size(), 1);
            EXPECT_EQ (back.records[0].name, c.name) << json;
            EXPECT_EQ (back.records[0].color, "F49500");
        }
    }

    TEST (SnapshotList, RecordsChangedInPlaceAreWrittenBack)
    {
        SnapshotList list;
        ASSERT_TRUE (list.load (R"([{"slot":0,"bankNumber":0,"name":"Old","color":"FFFFFF"}])"));
        // find's reference points into the records, so changes made through it reach toJson.
        auto& record = list.find (0, 0);
        record.name = "New";
        record.color = "C44795";
        EXPECT_TRUE (list.toJson (0, 0).contains ("\"name\": \"New\""));
        EXPECT_TRUE (list.toJson (0, 0).contains ("\"color\": \"C44795\""));
    }
}
