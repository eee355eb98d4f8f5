/*
 * Checks SuggestedFile::inLibrary against a table of folders and names, with HOME pointed into a
 * temporary tree so that the Documents fallback stays inside it. Each case compares the suggestion
 * with one exact path: the cleaned name or the fallback, the date to the minute, the extension,
 * and a number when earlier names are taken.
 */
#include "device/SuggestedFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // The library's suggestion: a dated name in the library folder, made on its
    // first use, or in Documents when there is no folder to be had.
    TEST (SuggestedFile, InTheLibraryADatedFreeNameMakingTheFolderOrElseDocuments)
    {
        const auto root = juce::File::createTempFile ("suggested");
        const auto home = root.getChildFile ("home");
        ASSERT_TRUE (home.getChildFile ("Documents").createDirectory().wasOk());
        const juce::String oldHome = std::getenv ("HOME");
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        const auto existing = root.getChildFile ("library");
        ASSERT_TRUE (existing.createDirectory().wasOk());
        // Both the plain and the "2" name exist, so the "Taken" case must go on to "3".
        existing.getChildFile ("Taken 2026-12-15 14-03.qsn").replaceWithText ("x");
        existing.getChildFile ("Taken 2026-12-15 14-03 2.qsn").replaceWithText ("x");
        // A plain file here makes "a file/library" impossible to create, which drives the
        // Documents fallback.
        ASSERT_TRUE (root.getChildFile ("a file").replaceWithText ("x"));
        // JUCE months count from zero, so 11 is December; the seconds are dropped from the name,
        // giving "2026-12-15 14-03".
        const juce::Time when (2026, 11, 15, 14, 3, 59);

        struct Case { const char* what; juce::File folder; const char* name; juce::File expected; };
        const Case cases[] = {
            { "existing folder", existing, "Snapshots", existing.getChildFile ("Snapshots 2026-12-15 14-03.qsn") },
            { "illegal characters", existing, " Live: A/B ", existing.getChildFile ("Live AB 2026-12-15 14-03.qsn") },
            { "nothing left of the name", existing, "/?", existing.getChildFile ("Fallback 2026-12-15 14-03.qsn") },
            { "name taken twice", existing, "Taken", existing.getChildFile ("Taken 2026-12-15 14-03 3.qsn") },
            { "missing folder is made", root.getChildFile ("new/library"), "Snapshots",
              root.getChildFile ("new/library/Snapshots 2026-12-15 14-03.qsn") },
            { "folder cannot be made", root.getChildFile ("a file/library"), "Snapshots",
              home.getChildFile ("Documents/Snapshots 2026-12-15 14-03.qsn") },
            { "no folder", juce::File(), "Snapshots", home.getChildFile ("Documents/Snapshots 2026-12-15 14-03.qsn") },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            EXPECT_EQ (SuggestedFile::inLibrary (c.folder, c.name, "Fallback", ".qsn", when), c.expected);
        }
        // The missing library folder must really have been made, not only named.
        EXPECT_TRUE (root.getChildFile ("new/library").isDirectory());

        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
        root.deleteRecursively();
    }
}
