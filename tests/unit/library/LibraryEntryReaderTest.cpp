/*
 * Checks LibraryEntryReader::read on real files written into a temporary folder: the kind it takes
 * from the extension, the state it gives the content, the count and size it records, and the text
 * contentsText makes from them. The second test covers what must end a read early: bytes that are
 * not UTF-8, files at and just over limitFor, and paths that are not regular files.
 */
#include "library/LibraryEntryReader.h"
#include "tests/unit/library/LibraryFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    using Kind = LibraryEntry::Kind;
    using State = LibraryEntry::State;

    // What each kind of file in the folder reads as.
    TEST (LibraryEntryReader, TellsKindsCountsAndWhyAFileIsNotItsDocument)
    {
        LibraryFiles files;
        // The kind follows the extension regardless of case, as One.QPR shows, and a count of 1
        // gives the singular "1 control".
        struct Case { const char* name; juce::String text; Kind kind; State state; int count; const char* contents; };
        // Every foreign case keeps the kind of its extension and a count of 0; a backup naming the
        // same slot and bank twice, a cut-off document, an empty file and 100000 opening brackets
        // all read as foreign rather than failing.
        const Case cases[] = {
            { "Live.qpr", LibraryFiles::preset (12), Kind::preset, State::ok, 12, "12 controls" },
            { "One.QPR", LibraryFiles::preset (1), Kind::preset, State::ok, 1, "1 control" },
            { "Empty set.qpr", R"({"name":"x","controls":[]})", Kind::preset, State::ok, 0, "0 controls" },
            { "Bank.qsn", LibraryFiles::backup (33), Kind::backup, State::ok, 33, "33 snapshots" },
            { "None.qsn", "[]", Kind::backup, State::ok, 0, "0 snapshots" },
            { "backup as preset.qpr", LibraryFiles::backup (3), Kind::preset, State::foreign, 0, "not a preset" },
            { "no controls.qpr", R"({"name":"x"})", Kind::preset, State::foreign, 0, "not a preset" },
            { "controls not a list.qpr", R"({"controls":5})", Kind::preset, State::foreign, 0, "not a preset" },
            { "preset as backup.qsn", LibraryFiles::preset (3), Kind::backup, State::foreign, 0, "not a snapshot backup" },
            { "twice one place.qsn", R"([{"slot":1,"bankNumber":0,"name":"a","color":""},{"slot":1,"bankNumber":0,"name":"b","color":""}])",
              Kind::backup, State::foreign, 0, "not a snapshot backup" },
            { "broken.qpr", R"({"controls":[{"id":1})", Kind::preset, State::foreign, 0, "not a preset" },
            { "empty.qsn", "", Kind::backup, State::foreign, 0, "not a snapshot backup" },
            { "deep.qpr", juce::String::repeatedString ("[", 100000), Kind::preset, State::foreign, 0, "not a preset" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto entry = LibraryEntryReader::read (files.write (c.name, c.text));
            EXPECT_EQ (entry.kind, c.kind);
            EXPECT_EQ (entry.state, c.state);
            EXPECT_EQ (entry.count, c.count);
            EXPECT_EQ (entry.contentsText(), c.contents);
            // The size is the number of bytes on disk, which equals the text's UTF-8 length
            // because LibraryFiles writes without a byte order mark.
            EXPECT_EQ (entry.size, (juce::int64) c.text.getNumBytesAsUTF8());
        }
    }

    TEST (LibraryEntryReader, NeverReadsPastTheLimitOrOpensWhatIsNotAFile)
    {
        LibraryFiles files;

        // Not UTF-8: foreign, not a crash.
        const auto binary = files.folder.getChildFile ("binary.qpr");
        const unsigned char bytes[] = { 0xFF, 0xFE, 0x00, 0x7B, 0xC3 };
        ASSERT_TRUE (binary.replaceWithData (bytes, sizeof (bytes)));
        EXPECT_EQ (LibraryEntryReader::read (binary).state, State::foreign);

        // One byte over the limit is too large, read or not; at the limit it is judged.
        const auto limit = LibraryEntryReader::limitFor (Kind::preset);
        // Trailing spaces keep the preset valid JSON, so padding to exactly limit bytes tests the
        // size alone: the file at the limit still reads as ok.
        const auto atLimit = files.write ("at limit.qpr", LibraryFiles::preset (1).paddedRight (' ', (int) limit));
        ASSERT_EQ (atLimit.getSize(), limit);
        EXPECT_EQ (LibraryEntryReader::read (atLimit).state, State::ok);
        // With limit + 1 bytes the file is tooLarge whatever its content.
        const auto over = files.write ("over.qpr", LibraryFiles::preset (1).paddedRight (' ', (int) limit + 1));
        EXPECT_EQ (LibraryEntryReader::read (over).state, State::tooLarge);
        // A file that grew after it was listed small is still cut off at the limit.
        EXPECT_EQ (LibraryEntryReader::read (over, 10, {}).state, State::tooLarge);

        // A file that has gone, a pipe with no writer, a link to nothing: unreadable, at once.
        EXPECT_EQ (LibraryEntryReader::read (files.folder.getChildFile ("gone.qpr")).state, State::unreadable);
        const auto pipe = files.folder.getChildFile ("pipe.qsn");
        // A named pipe with no writer would block an ordinary open for reading, so this check also
        // shows the reader does not wait on it.
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_EQ (LibraryEntryReader::read (pipe).state, State::unreadable);
        const auto link = files.folder.getChildFile ("dangling.qpr");
        // The link points at "nowhere", which is never created.
        ASSERT_TRUE (files.folder.getChildFile ("nowhere").createSymbolicLink (link, true));
        EXPECT_EQ (LibraryEntryReader::read (link).state, State::unreadable);
        EXPECT_EQ (LibraryEntryReader::read (link).contentsText(), "unreadable");
    }
}
