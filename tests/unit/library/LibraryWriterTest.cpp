/*
 * Tests LibraryWriter's duplicate, rename and moveToTrash on a scratch folder made by
 * LibraryFiles. Each test writes preset files, calls the writer, then checks both the returned
 * result (ok, or its exact message) and the folder's full listing. A success must add no stray
 * file and a failure must leave the folder as it was. The trash tests use a fixture that points
 * HOME into the scratch folder in SetUp and restores it in TearDown, so every trash call must run
 * between the two.
 */
#include "library/LibraryWriter.h"
#include "tests/support/DiskThatFills.h"
#include "tests/unit/library/LibraryFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Copy names are tried in order and a taken one is skipped. With "Live copy 2.qpr" already
    // present, three calls give "Live copy.qpr", then 3 and then 4.
    TEST (LibraryWriter, DuplicateTakesTheFirstFreeCopyNameAndNeverOverwrites)
    {
        LibraryFiles files;
        const auto source = files.write ("Live.qpr", LibraryFiles::preset (3));
        // Holds the second copy name with foreign text, so the test can see that it is skipped and
        // not overwritten.
        files.write ("Live copy 2.qpr", "someone else's");

        struct Step { const char* expected; };
        const Step steps[] = { { "Live copy.qpr" }, { "Live copy 3.qpr" }, { "Live copy 4.qpr" } };
        for (const auto& step : steps)
        {
            const auto made = LibraryWriter::duplicate (source);
            ASSERT_TRUE (made.result.wasOk()) << made.result.getErrorMessage();
            EXPECT_EQ (made.file.getFileName(), step.expected);
            // Each copy must hold the same text as the source.
            EXPECT_EQ (made.file.loadFileAsString(), source.loadFileAsString());
        }

        EXPECT_EQ (files.folder.getChildFile ("Live copy 2.qpr").loadFileAsString(), "someone else's");
        // Comparing the whole listing proves that none of the three copies left any other file in
        // the folder.
        EXPECT_EQ (files.names(), juce::StringArray ({ "Live copy 2.qpr", "Live copy 3.qpr", "Live copy 4.qpr", "Live copy.qpr", "Live.qpr" }))
            << "no staging file is left behind";
    }

    TEST (LibraryWriter, DuplicateRefusesWhatItCannotCopyAndLeavesNothing)
    {
        LibraryFiles files;
        // One byte past 1024 * 1024 = 1,048,576, which is enough for duplicate to refuse this .qsn
        // file.
        const auto big = files.write ("Big.qsn", juce::String::repeatedString (" ", 1024 * 1024 + 1));
        // Never written, so it stands for a file that has left the folder since it was listed.
        const auto gone = files.folder.getChildFile ("Gone.qpr");
        const auto fine = files.write ("Fine.qpr", LibraryFiles::preset (1));

        struct Case { juce::File source; const char* message; };
        const Case cases[] = {
            { big, "Big.qsn is too large to be a snapshot backup; it was not copied." },
            { gone, "Gone.qpr is no longer in the folder." },
        };
        for (const auto& c : cases)
        {
            const auto made = LibraryWriter::duplicate (c.source);
            EXPECT_TRUE (made.result.failed());
            EXPECT_EQ (made.result.getErrorMessage(), c.message);
        }

        {
            // The checked save fails part way: the folder is as it was, and it says why.
            const DiskThatFills disk (4);
            const auto made = LibraryWriter::duplicate (fine);
            EXPECT_TRUE (made.result.failed());
            // Only the opening is fixed; the rest of the message carries the reason the save
            // failed.
            EXPECT_TRUE (made.result.getErrorMessage().startsWith ("The copy of Fine.qpr could not be saved.")) << made.result.getErrorMessage();
        }
        // None of the three failures left a copy, whole or partial, in the folder.
        EXPECT_EQ (files.names(), juce::StringArray ({ "Big.qsn", "Fine.qpr" }));
    }

    // Typed names are trimmed, and ".qpr" is added unless the name already ends in it in any case;
    // the result always uses lower case. Any other extension stays part of the name. Renaming to
    // the file's own name succeeds. "../Escape" fails on the leading-dot rule rather than the
    // slash rule.
    TEST (LibraryWriter, RenameKeepsTheExtensionAndNeverTakesAnotherFilesName)
    {
        struct Case { const char* typed; const char* result; const char* message; };
        const Case cases[] = {
            { "Encore", "Encore.qpr", nullptr },
            { "  Encore  ", "Encore.qpr", nullptr },
            { "Encore.qpr", "Encore.qpr", nullptr },
            { "Encore.QPR", "Encore.qpr", nullptr },
            { "Encore.txt", "Encore.txt.qpr", nullptr },
            { "Live", "Live.qpr", nullptr },
            { "Taken", nullptr, "There is already a file named Taken.qpr; Live.qpr keeps its name." },
            { "", nullptr, "Type a name for the file." },
            { ".qpr", nullptr, "Type a name for the file." },
            { ".secret", nullptr, "A name cannot start with a dot: the file would be hidden." },
            { "a/b", nullptr, "\"a/b\" cannot be a file name: leave out / \\ : * ? \" < > |." },
            { "a:b", nullptr, "\"a:b\" cannot be a file name: leave out / \\ : * ? \" < > |." },
            { "../Escape", nullptr, "A name cannot start with a dot: the file would be hidden." },
            { "sub/Escape", nullptr, "\"sub/Escape\" cannot be a file name: leave out / \\ : * ? \" < > |." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String ("typed \"") + c.typed + "\"");
            // Each case gets a fresh folder, so one case's rename cannot change what the next one
            // finds.
            LibraryFiles files;
            const auto source = files.write ("Live.qpr", LibraryFiles::preset (2));
            files.write ("Taken.qpr", "other");

            const auto renamed = LibraryWriter::rename (source, c.typed);
            if (c.result != nullptr)
            {
                ASSERT_TRUE (renamed.result.wasOk()) << renamed.result.getErrorMessage();
                EXPECT_EQ (renamed.file.getFileName(), c.result);
                EXPECT_EQ (renamed.file.loadFileAsString(), LibraryFiles::preset (2));
                // Still two files, so the rename moved the preset rather than copying it.
                EXPECT_EQ (files.names().size(), 2);
            }
            else
            {
                EXPECT_EQ (renamed.result.getErrorMessage(), c.message);
                EXPECT_EQ (files.names(), juce::StringArray ({ "Live.qpr", "Taken.qpr" }));
            }
            // In every case, whether it succeeded or not, the other file's text is untouched.
            EXPECT_EQ (files.folder.getChildFile ("Taken.qpr").loadFileAsString(), "other");
        }
    }

    // JUCE's trash on Linux is under HOME (~/.local/share/Trash/files, or an
    // old ~/.Trash): a HOME of the test's own keeps the user's trash out of it.
    struct TrashFixture : public ::testing::Test
    {
        LibraryFiles files;
        juce::File home = files.folder.getChildFile ("home");
        // Read when the fixture is constructed, before SetUp changes HOME, so TearDown can put the
        // old value back.
        juce::String oldHome = std::getenv ("HOME");

        void SetUp() override
        {
            ASSERT_TRUE (home.createDirectory().wasOk());
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            // Checks that JUCE now resolves "~" through the new HOME; otherwise the trash calls
            // would reach the user's own trash.
            ASSERT_EQ (juce::File ("~").getFullPathName(), home.getFullPathName());
        }

        void TearDown() override { ::setenv ("HOME", oldHome.toRawUTF8(), 1); }
    };

    TEST_F (TrashFixture, DeleteMovesTheFileToTheTrashMakingItWhenMissing)
    {
        const auto preset = files.write ("Old set.qpr", LibraryFiles::preset (1));
        const auto trash = home.getChildFile (".local/share/Trash/files");
        // The trash folder starts absent, so moveToTrash has to create it.
        ASSERT_FALSE (trash.exists());

        ASSERT_TRUE (LibraryWriter::moveToTrash (preset).wasOk());
        EXPECT_FALSE (preset.exists());
        EXPECT_EQ (trash.getChildFile ("Old set.qpr").loadFileAsString(), LibraryFiles::preset (1));

        // A second file of the same name does not replace the first one there.
        files.write ("Old set.qpr", "second");
        ASSERT_TRUE (LibraryWriter::moveToTrash (preset).wasOk());
        // Two entries, and the first one keeps its text, so the second file was stored under
        // another name.
        EXPECT_EQ (trash.findChildFiles (juce::File::findFiles, false).size(), 2);
        EXPECT_EQ (trash.getChildFile ("Old set.qpr").loadFileAsString(), LibraryFiles::preset (1));
    }

    TEST_F (TrashFixture, ATrashThatCannotBeMadeLeavesTheFileAndSaysSo)
    {
        // ~/.local is a file: no trash folder can be made under it.
        ASSERT_TRUE (home.getChildFile (".local").replaceWithText ("in the way"));
        // Written after ~/.local was made a plain file, so only the trash folder is blocked and
        // not the preset itself.
        const auto preset = files.write ("Keep.qpr", LibraryFiles::preset (1));

        const auto moved = LibraryWriter::moveToTrash (preset);
        EXPECT_EQ (moved.getErrorMessage(), "Keep.qpr could not be moved to the trash; it is still in the folder.");
        EXPECT_EQ (preset.loadFileAsString(), LibraryFiles::preset (1));

        // A missing source gives the same wording that duplicate uses for a missing file.
        EXPECT_EQ (LibraryWriter::moveToTrash (files.folder.getChildFile ("Gone.qpr")).getErrorMessage(),
                   "Gone.qpr is no longer in the folder.");
    }
}
