/*
 * Checks SnapshotBackup's file format on its own: writing a snapshot list and reading it back, a
 * write whose folder does not exist, and the text and file checks that refuse anything that is not
 * a snapshot list. A written file must also load through SnapshotList, so both readers are run on
 * the same file.
 */
#include "snapshots/SnapshotBackup.h"

#include <gtest/gtest.h>

namespace
{
    // createTempFile supplies a unique path, which is turned into a folder and removed with its
    // contents when the object goes out of scope.
    struct TempFolder
    {
        juce::File folder = juce::File::createTempFile ("backup");
        TempFolder()  { folder.createDirectory(); }
        ~TempFolder() { folder.deleteRecursively(); }
    };

    TEST (SnapshotBackup, WritesTheRecordsAndReadsThemBack)
    {
        TempFolder temp;
        SnapshotList list;
        ASSERT_TRUE (list.load (R"([
            {"slot":0,"bankNumber":0,"name":"Intro","color":"FFFFFF"},
            {"slot":35,"bankNumber":11,"name":"Ch\u00f6r \"A\"","color":"C44795"},
            {"slot":5,"bankNumber":3,"name":"Removed","color":"F45C51"},
            {"slot":6,"bankNumber":3,"name":"","color":""}
        ])"));
        // Removing 3/5 leaves three records, so the written file holds only what the list still
        // has.
        ASSERT_TRUE (list.remove (3, 5));

        const auto file = temp.folder.getChildFile ("set.qsn");
        ASSERT_TRUE (SnapshotBackup::write (list, file).wasOk());

        // The snapshot list's own format, readable by SnapshotList too.
        SnapshotList reread;
        ASSERT_TRUE (reread.load (file.loadFileAsString()));
        EXPECT_EQ (reread.getRecords().size(), 3);

        juce::Array<SnapshotRecord> records;
        // Records come back in the list's own order, not sorted by place: 11/35 is second, and
        // 3/6, with an empty name and colour, is third.
        ASSERT_TRUE (SnapshotBackup::read (file, records).wasOk());
        ASSERT_EQ (records.size(), 3);
        EXPECT_EQ (records[1].name, juce::String::fromUTF8 ("Ch\xc3\xb6r \"A\""));
        EXPECT_EQ (records[1].bankNumber, 11);
        EXPECT_EQ (records[1].slot, 35);
        EXPECT_EQ (records[1].color, "C44795");
        EXPECT_TRUE (records[2].name.isEmpty());

        // Writing again replaces the file.
        list.remove (11, 35);
        list.remove (3, 6);
        ASSERT_TRUE (SnapshotBackup::write (list, file).wasOk());
        // Reading into the same array leaves one record, so read replaces the array's contents
        // instead of appending to them.
        ASSERT_TRUE (SnapshotBackup::read (file, records).wasOk());
        EXPECT_EQ (records.size(), 1);
    }

    TEST (SnapshotBackup, AnUnwritablePlaceFails)
    {
        SnapshotList list;
        // Writing under a folder that does not exist must return a failed result.
        EXPECT_TRUE (SnapshotBackup::write (list, juce::File ("/proc/no-such-dir/set.qsn")).failed());
    }

    TEST (SnapshotBackup, RefusesWhatIsNotASnapshotList)
    {
        // Each entry must fail. The cases are not a list, a non-object entry, a missing field, a
        // slot given as a string or a fraction, a slot outside 0 to 35, bank 12, a colour word,
        // and two records at one place. 4294967296 is 2 to the 32nd, which would wrap to bank 0 in
        // a 32-bit integer.
        const char* const foreign[] = {
            "",
            "not json",
            "{\"slot\":1}",
            "[1, 2]",
            "[{\"slot\":1,\"bankNumber\":0,\"name\":\"A\"}]",                       // no colour
            "[{\"slot\":1,\"bankNumber\":0,\"color\":\"FFFFFF\"}]",                 // no name
            "[{\"slot\":\"1\",\"bankNumber\":0,\"name\":\"A\",\"color\":\"FFFFFF\"}]",
            "[{\"slot\":1.5,\"bankNumber\":0,\"name\":\"A\",\"color\":\"FFFFFF\"}]",
            "[{\"slot\":36,\"bankNumber\":0,\"name\":\"A\",\"color\":\"FFFFFF\"}]",
            "[{\"slot\":-1,\"bankNumber\":0,\"name\":\"A\",\"color\":\"FFFFFF\"}]",
            "[{\"slot\":0,\"bankNumber\":12,\"name\":\"A\",\"color\":\"FFFFFF\"}]",
            "[{\"slot\":0,\"bankNumber\":4294967296,\"name\":\"A\",\"color\":\"FFFFFF\"}]",
            "[{\"slot\":0,\"bankNumber\":0,\"name\":\"A\",\"color\":\"red\"}]",
            "[{\"slot\":0,\"bankNumber\":0,\"name\":\"A\",\"color\":\"FFFFFF\"},{\"slot\":0,\"bankNumber\":0,\"name\":\"B\",\"color\":\"\"}]",
        };

        for (const auto* text : foreign)
        {
            // The array starts with one record, so the check below shows that a failed parse also
            // empties it.
            juce::Array<SnapshotRecord> records { SnapshotRecord {} };
            EXPECT_TRUE (SnapshotBackup::parse (text, records).failed()) << text;
            EXPECT_TRUE (records.isEmpty()) << text;
        }

        juce::Array<SnapshotRecord> records;
        EXPECT_TRUE (SnapshotBackup::parse ("[]", records).wasOk()) << "an empty store is a valid backup";
        // A hundred thousand nested brackets, which parse must refuse.
        const auto deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
        EXPECT_TRUE (SnapshotBackup::parse (deep, records).failed());
    }

    TEST (SnapshotBackup, RefusesFilesThatAreNotBackups)
    {
        TempFolder temp;
        juce::Array<SnapshotRecord> records;

        EXPECT_TRUE (SnapshotBackup::read (temp.folder.getChildFile ("missing.qsn"), records).failed());
        EXPECT_TRUE (SnapshotBackup::read (temp.folder, records).failed()) << "a folder";

        const auto binary = temp.folder.getChildFile ("binary.qsn");
        // 0xFF and 0xFE never occur in UTF-8, so read must refuse the file as not text.
        const unsigned char bytes[] = { '[', 0xFF, 0xFE, ']' };
        ASSERT_TRUE (binary.replaceWithData (bytes, sizeof (bytes)));
        EXPECT_TRUE (SnapshotBackup::read (binary, records).failed());

        const auto huge = temp.folder.getChildFile ("huge.qsn");
        {
            juce::FileOutputStream out (huge);
            out.writeString ("[");
            // maxFileBytes spaces plus the two brackets make the file two bytes longer than
            // maxFileBytes.
            out.writeRepeatedByte (' ', static_cast<size_t> (SnapshotBackup::maxFileBytes));
            out.writeString ("]");
        }
        EXPECT_TRUE (SnapshotBackup::read (huge, records).failed());
    }
}
