/*
 * Unit tests that pin down how SnapshotList reads a JSON array of snapshot records, keeps at most
 * one record per bank and slot, changes that set through move, remove and store, and writes
 * records back as JSON. Each test builds its own list with load or store, so no state passes
 * between tests. Together the expectations fix the parsing rules, the rule that a failed load
 * keeps the previous list, and the exact text toJson produces.
 */
#include "snapshots/SnapshotList.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    TEST (SnapshotList, ReadsEachElement)
    {
        SnapshotList list;
        // Values are coerced rather than rejected: the string "5" reads as slot 5, the number 12
        // as the name "12", 2.7 truncates to bank 2, true reads as 1 and false as 0. A missing
        // color reads empty, an extra key is ignored, and even a non-object element yields a
        // record at 0-0.
        ASSERT_TRUE (list.load (R"([
            {"slot":3,"name":"Verse","bankNumber":0,"color":"529DEC"},
            {"bankNumber":11,"slot":35,"name":"Outro","color":"F45C51","extra":true},
            {"slot":"5","name":12,"bankNumber":2.7},
            {"slot":true,"bankNumber":false},
            "not an object"
        ])"));

        struct Expected { int slot, bank; const char* color; const char* name; };
        const Expected expected[] = {
            { 3, 0, "529DEC", "Verse" },
            { 35, 11, "F45C51", "Outro" },
            { 5, 2, "", "12" },
            { 1, 0, "", "" },
            { 0, 0, "", "" },
        };

        // All five places differ (0-3, 11-35, 2-5, 0-1, 0-0), so no element is merged away and the
        // records keep input order.
        ASSERT_EQ (list.getRecords().size(), 5);
        for (int i = 0; i < 5; ++i)
        {
            const auto& r = list.getRecords().getReference (i);
            EXPECT_EQ (r.slot, expected[i].slot) << i;
            EXPECT_EQ (r.bankNumber, expected[i].bank) << i;
            EXPECT_EQ (r.color, expected[i].color) << i;
            EXPECT_EQ (r.name, expected[i].name) << i;
        }
    }

    TEST (SnapshotList, LoadReplacesOnlyOnSuccess)
    {
        SnapshotList list;
        ASSERT_TRUE (list.load (R"([{"slot":1,"bankNumber":1,"name":"A"}])"));

        // Truncated text fails to parse, and the object on the next line parses but is not an
        // array; both return false without touching the list.
        EXPECT_FALSE (list.load ("[{\"slot\":"));
        EXPECT_FALSE (list.load (R"({"slot":1})")) << "valid JSON that is not a list is no snapshot list";
        ASSERT_EQ (list.getRecords().size(), 1) << "a bad text keeps the last good list";
        EXPECT_EQ (list.find (1, 1).name, "A");

        // An empty array is a successful load, so it does replace the list.
        EXPECT_TRUE (list.load ("[]"));
        EXPECT_TRUE (list.getRecords().isEmpty());
    }

    TEST (SnapshotList, APlaceNamedTwiceHoldsTheLaterRecordAndAMissingOneReadsEmpty)
    {
        SnapshotList list;
        // Two records share bank 2 slot 4, so only two records remain and the later "Second" wins.
        ASSERT_TRUE (list.load (R"([{"slot":4,"bankNumber":2,"name":"First"},{"slot":5,"bankNumber":2,"name":"Other"},
                                    {"slot":4,"bankNumber":2,"name":"Second"}])"));
        EXPECT_EQ (list.getRecords().size(), 2);
        EXPECT_EQ (list.find (2, 4).name, "Second");
        EXPECT_EQ (list.find (2, 5).name, "Other");

        // find takes bank first and, for a place with no record, returns a blank record carrying
        // that place, while findInList reports the same case as nullptr.
        const auto missing = list.find (3, 9);
        EXPECT_EQ (list.findInList (3, 9), nullptr);
        EXPECT_EQ (missing.bankNumber, 3);
        EXPECT_EQ (missing.slot, 9);
        EXPECT_TRUE (missing.name.isEmpty());
        EXPECT_TRUE (missing.color.isEmpty());
    }

    // Each change leaves the list as the controller's store would be after the
    // same request, and never two records at one place.
    TEST (SnapshotList, ChangesKeepOneRecordPerPlace)
    {
        enum class Op { move, remove, store };
        struct Case
        {
            const char* what;
            Op op;
            int a, b, c, d;     // move: from bank, slot, to bank, slot; remove/store: bank, slot
            bool changes;
            const char* after;  // "bank-slot name" for each record, by place
        };

        // Moving onto an occupied place swaps the two records, for example 0-4 to 0-9 leaves
        // Chorus at 0-4 and Verse at 0-9. Slot 20 is accepted as a target but slot 36 is refused.
        // Moving a place onto itself reports a change but alters nothing.
        const Case cases[] = {
            { "move to an empty place",       Op::move, 0, 4, 0, 20, true, "0-9 Chorus, 0-20 Verse, 3-0 Bridge" },
            { "move onto a snapshot swaps",   Op::move, 0, 4, 0, 9, true, "0-4 Chorus, 0-9 Verse, 3-0 Bridge" },
            { "move to another bank swaps",   Op::move, 3, 0, 0, 9, true, "0-4 Verse, 0-9 Bridge, 3-0 Chorus" },
            { "move onto itself",             Op::move, 0, 4, 0, 4, true, "0-4 Verse, 0-9 Chorus, 3-0 Bridge" },
            { "move from an empty place",     Op::move, 0, 5, 0, 9, false, "0-4 Verse, 0-9 Chorus, 3-0 Bridge" },
            { "move beyond the store",        Op::move, 0, 4, 0, 36, false, "0-4 Verse, 0-9 Chorus, 3-0 Bridge" },
            { "remove",                       Op::remove, 0, 9, 0, 0, true, "0-4 Verse, 3-0 Bridge" },
            { "remove an empty place",        Op::remove, 0, 5, 0, 0, false, "0-4 Verse, 0-9 Chorus, 3-0 Bridge" },
            { "store replaces",               Op::store, 0, 9, 0, 0, true, "0-4 Verse, 0-9 New, 3-0 Bridge" },
            { "store into an empty place",    Op::store, 0, 5, 0, 0, true, "0-4 Verse, 0-5 New, 0-9 Chorus, 3-0 Bridge" },
        };

        for (const auto& c : cases)
        {
            SnapshotList list;
            ASSERT_TRUE (list.load (R"([{"slot":4,"bankNumber":0,"name":"Verse"},{"slot":9,"bankNumber":0,"name":"Chorus"},
                                        {"slot":0,"bankNumber":3,"name":"Bridge"}])"));
            // store returns nothing, so changed stays true and every store case expects a change.
            bool changed = true;
            switch (c.op)
            {
                case Op::move:   changed = list.move (c.a, c.b, c.c, c.d); break;
                case Op::remove: changed = list.remove (c.a, c.b); break;
                // The record's fields run slot, bank, color, name, so c.b goes first here.
                case Op::store:  list.store ({ c.b, c.a, "FFFFFF", "New" }); break;
            }
            EXPECT_EQ (changed, c.changes) << c.what;

            // Keying by (bank, slot) both catches a second record at one place and sorts the
            // output, so the expected text does not depend on record order.
            std::map<std::pair<int, int>, juce::String> byPlace;
            for (const auto& r : list.getRecords())
                EXPECT_TRUE (byPlace.insert ({ { r.bankNumber, r.slot }, r.name }).second) << c.what << ": two at one place";
            juce::StringArray texts;
            for (const auto& [place, name] : byPlace)
                texts.add (juce::String (place.first) + "-" + juce::String (place.second) + " " + name);
            EXPECT_EQ (texts.joinIntoString (", "), c.after) << c.what;
        }
    }

    TEST (SnapshotList, ToJsonWritesSixCrLfLines)
    {
        SnapshotList list;
        // The loaded name holds a non-ASCII character and escaped quotes, to test how toJson
        // escapes them.
        ASSERT_TRUE (list.load (R"([{"slot":3,"bankNumber":0,"name":"Ch\u00f6r \"A\"","color":"03A598"}])"));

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
            list.store ({ 2, 1, "F49500", c.name });
            const auto json = list.toJson (1, 2);
            EXPECT_TRUE (json.contains ("\"name\": \"" + juce::String (c.escaped) + "\"")) << json;

            SnapshotList back;
            // Wrapping the single object in brackets makes it a list that load accepts, which
            // proves the escaped text reads back to the same name.
            ASSERT_TRUE (back.load ("[" + json + "]")) << json;
            ASSERT_EQ (back.getRecords().size(), 1);
            EXPECT_EQ (back.getRecords()[0].name, c.name) << json;
            EXPECT_EQ (back.getRecords()[0].color, "F49500");
        }
    }

    TEST (SnapshotList, StoredRecordsAreWrittenBack)
    {
        SnapshotList list;
        ASSERT_TRUE (list.load (R"([{"slot":0,"bankNumber":0,"name":"Old","color":"FFFFFF"}])"));
        // Storing at an occupied place replaces both name and color, and the old name is gone from
        // the whole array.
        list.store ({ 0, 0, "C44795", "New" });
        EXPECT_TRUE (list.toJson (0, 0).contains ("\"name\": \"New\""));
        EXPECT_TRUE (list.toJson (0, 0).contains ("\"color\": \"C44795\""));
        EXPECT_EQ (list.toJsonArray().indexOf ("Old"), -1);
    }
}
