/*
 * Checks LibraryFolder, which lists the presets and backups of one folder into a LibraryList,
 * first after start() and again on rescanNow or its own timer. Results reach the list through the
 * message loop, so every test pumps messages with MessagePump until the list reports isComplete or
 * the expected rows. Watcher, attached to the list, records across announcements whether rows
 * showed before the pass was done and whether any row came from another folder.
 */
#include "library/LibraryFolder.h"
#include "tests/support/MessagePump.h"
#include "tests/unit/library/LibraryFiles.h"

#include <gtest/gtest.h>

namespace
{
    // Counts the list's announcements and checks, at each, that every entry is of the expected folder.
    struct Watcher : public LibraryList::Listener
    {
        const LibraryList& list;
        juce::File expectedFolder;
        int changes = 0;
        int foreignEntries = 0;
        bool partShown = false;   // some rows were there before the whole folder was

        // Registers in the constructor and unregisters in the destructor, so no announcement
        // reaches a destroyed watcher.
        Watcher (const LibraryList& l, const juce::File& folder) : list (l), expectedFolder (folder) { list.addListener (this); }
        ~Watcher() override { list.removeListener (this); }

        void libraryChanged() override
        {
            ++changes;
            // Latches: once one announcement sees rows before the list is complete, partShown
            // stays true.
            partShown = partShown || (list.size() > 0 && ! list.isComplete());
            // foreignEntries adds up over all announcements, so a single stray row at any point
            // makes it non-zero.
            for (const auto& entry : list.getEntries())
                if (entry.file.getParentDirectory() != expectedFolder)
                    ++foreignEntries;
        }
    };

    juce::StringArray namesIn (const LibraryList& list)
    {
        juce::StringArray names;
        for (const auto& entry : list.getEntries())
            names.add (entry.file.getFileName());
        names.sort (false);
        return names;
    }

    TEST (LibraryFolder, ListsPresetsAndBackupsInBatchesAndLeavesOtherFilesOut)
    {
        LibraryFiles files;
        // Twice batchEntries presets, so the listing spans more than one batch.
        const auto presets = LibraryFolder::batchEntries * 2;
        for (int i = 0; i < presets; ++i)
            files.write ("Preset " + juce::String (i) + ".qpr", LibraryFiles::preset (i % 5));
        // Of the files written from here on only Bank.qsn and broken.qpr are listed: a wrong or
        // missing extension, a hidden name and a directory named like a preset are left out, while
        // a broken preset stays in as "not a preset".
        files.write ("Bank.qsn", LibraryFiles::backup (4));
        files.write ("Notes.txt", "not listed");
        files.write ("qpr", "no extension");
        files.write (".hidden.qpr", LibraryFiles::preset (1));
        files.write ("broken.qpr", "{");
        files.folder.getChildFile ("folder.qpr").createDirectory();

        LibraryFolder library (files.folder);
        Watcher watcher (library.getList(), files.folder);
        // Pumps messages before start() to show that constructing the folder alone lists nothing.
        MessagePump::runFor (50);
        EXPECT_EQ (library.getList().size(), 0) << "nothing is listed before start()";

        library.start();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return library.getList().isComplete(); }));

        const auto& list = library.getList();
        EXPECT_EQ (list.size(), presets + 2);
        EXPECT_FALSE (list.isFolderMissing());
        EXPECT_FALSE (list.isTruncated());
        EXPECT_TRUE (watcher.partShown) << "rows show as they are read, before the whole folder is";
        EXPECT_EQ (watcher.foreignEntries, 0);

        ASSERT_NE (list.find ("Preset 7.qpr"), nullptr);
        EXPECT_EQ (list.find ("Preset 7.qpr")->count, 2);
        ASSERT_NE (list.find ("Bank.qsn"), nullptr);
        EXPECT_EQ (list.find ("Bank.qsn")->count, 4);
        ASSERT_NE (list.find ("broken.qpr"), nullptr);
        EXPECT_EQ (list.find ("broken.qpr")->contentsText(), "not a preset");
        for (const auto* absent : { "Notes.txt", "qpr", ".hidden.qpr", "folder.qpr" })
            EXPECT_EQ (list.find (absent), nullptr) << absent;
    }

    TEST (LibraryFolder, ARescanFollowsFilesAddedRemovedAndChangedOutside)
    {
        LibraryFiles files;
        files.write ("Stays.qpr", LibraryFiles::preset (1));
        files.write ("Goes.qpr", LibraryFiles::preset (2));
        const auto changes = files.write ("Changes.qsn", LibraryFiles::backup (1));

        LibraryFolder library (files.folder);
        library.start();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return library.getList().isComplete(); }));
        ASSERT_EQ (namesIn (library.getList()), juce::StringArray ({ "Changes.qsn", "Goes.qpr", "Stays.qpr" }));

        // Attached only after the first pass, so changes counts just the rescans that follow.
        Watcher watcher (library.getList(), files.folder);
        files.folder.getChildFile ("Goes.qpr").deleteFile();
        files.write ("New.qsn", LibraryFiles::backup (2));
        // Changes.qsn keeps its name and only its content changes, so the count of 7 shows the
        // rescan reads a changed file again.
        changes.replaceWithText (LibraryFiles::backup (7));
        library.rescanNow();

        const auto& list = library.getList();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return namesIn (list) == juce::StringArray ({ "Changes.qsn", "New.qsn", "Stays.qpr" })
                                                         && list.find ("Changes.qsn")->count == 7; }))
            << namesIn (list).joinIntoString (",");
        EXPECT_EQ (list.find ("New.qsn")->count, 2);

        // Nothing changed: another pass announces nothing.
        const auto before = watcher.changes;
        // A pass that finds the folder as it was must make no announcement at all, checked after
        // 300 ms of messages.
        library.rescanNow();
        MessagePump::runFor (300);
        EXPECT_EQ (watcher.changes, before);

        // The timer finds a change without being asked.
        files.write ("Later.qpr", LibraryFiles::preset (3));
        // No rescanNow here: the new file must appear within three timer intervals.
        EXPECT_TRUE (MessagePump::runUntil ([&] { return list.find ("Later.qpr") != nullptr; }, LibraryFolder::rescanIntervalMs * 3));
    }

    TEST (LibraryFolder, AnotherFolderEndsThePassUnderWayAndShowsOnlyItsOwnFiles)
    {
        LibraryFiles big, small;
        // 3000 files keep the first folder's pass running when the folder is changed.
        for (int i = 0; i < 3000; ++i)
            big.write ("Big " + juce::String (i) + ".qpr", LibraryFiles::preset (1));
        small.write ("A.qpr", LibraryFiles::preset (1));
        small.write ("B.qsn", LibraryFiles::backup (1));

        LibraryFolder library (big.folder);
        library.start();
        // The result is not asserted; this only waits until the big folder's pass is under way.
        MessagePump::runUntil ([&] { return library.getList().size() > 0; });

        // Expects the small folder, so any row of the big folder announced from here on counts as
        // foreign.
        Watcher watcher (library.getList(), small.folder);
        library.setFolder (small.folder);
        // setFolder empties the list at once, before any message is pumped.
        EXPECT_EQ (library.getList().size(), 0);
        EXPECT_EQ (library.getFolder(), small.folder);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return library.getList().isComplete(); }));
        // Keeps pumping after completion so late batches of the old pass would have time to
        // arrive.
        MessagePump::runFor (200);
        EXPECT_EQ (namesIn (library.getList()), juce::StringArray ({ "A.qpr", "B.qsn" }));
        EXPECT_EQ (watcher.foreignEntries, 0) << "no batch of the old folder arrived after the change";
    }

    TEST (LibraryFolder, AMissingFolderIsListedAsEmptyUntilItAppears)
    {
        LibraryFiles files;
        const auto missing = files.folder.getChildFile ("not yet");
        LibraryFolder library (missing);
        library.start();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return library.getList().isComplete(); }));
        EXPECT_TRUE (library.getList().isFolderMissing());
        EXPECT_EQ (library.getList().size(), 0);
        EXPECT_FALSE (missing.exists()) << "listing makes no folder";

        ASSERT_TRUE (missing.createDirectory().wasOk());
        missing.getChildFile ("First.qpr").replaceWithText (LibraryFiles::preset (2));
        // A rescan after the folder is created finds it and clears isFolderMissing.
        library.rescanNow();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return library.getList().size() == 1; }));
        EXPECT_FALSE (library.getList().isFolderMissing());
    }

    TEST (LibraryFolder, EndsAtOnceWhenDestroyedInTheMiddleOfAPass)
    {
        LibraryFiles files;
        // 3000 presets of 20 controls each make a pass long enough to be cut off midway.
        for (int i = 0; i < 3000; ++i)
            files.write ("P" + juce::String (i) + ".qpr", LibraryFiles::preset (20));

        auto library = std::make_unique<LibraryFolder> (files.folder);
        library->start();
        MessagePump::runUntil ([&] { return library->getList().size() > 0; });
        const auto start = juce::Time::getMillisecondCounterHiRes();
        library.reset();
        // Destroying the folder must return within a second instead of waiting for the pass to
        // finish.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        // Pumps messages after the reset, so anything the pass had queued is delivered while the
        // folder is gone.
        MessagePump::runFor (50);
    }
}
