/*
 * Tests LogView::saveLog against the file system through scripted dialogs. On success the rows
 * replace the chosen file's content, joined with CRLF, and no other file is left beside it. A
 * cancel writes nothing and says nothing. Each failure case keeps the old file byte for byte and
 * reports it in one message naming the path. A view built without dialogs may not write anywhere
 * the fallback folders could point.
 */
#include "monitoring/LogView.h"
#include "tests/support/DiskThatFills.h"
#include "tests/support/ScriptedUserDialogs.h"

#include <gtest/gtest.h>

namespace
{
    struct LogSave : public ::testing::Test
    {
        ScriptedUserDialogs dialogs;
        LogView view { &dialogs };
        // createTempFile only provides a fresh name in the temp folder; the constructor makes it a
        // directory and the destructor removes it recursively.
        juce::File folder = juce::File::createTempFile ("log-save");

        LogSave()
        {
            // EXPECT rather than ASSERT, because gtest's fatal assertions cannot return from a
            // constructor.
            EXPECT_TRUE (folder.createDirectory().wasOk());
            view.addMessage ("1200 boot ok");
            view.addMessage ("3400 preset loaded");
        }

        ~LogSave() override { folder.deleteRecursively(); }

        // Lists the folder's direct entries, files and folders, with case-sensitive sorting.
        // Comparing lists before and after a save exposes any stray temporary file.
        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;
            for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (file.getFileName());
            names.sort (false);
            return names;
        }
    };

    TEST_F (LogSave, WritesTheChosenFileAndLeavesNothingElse)
    {
        const auto target = folder.getChildFile ("device.txt");
        // 500 old lines are far longer than the new log, so any tail left over from the old
        // content would show in the comparison.
        ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old line\r\n", 500)));
        dialogs.filesToSave.push_back (target);

        view.saveLog();

        ASSERT_EQ (dialogs.asked.size(), 1u);
        EXPECT_EQ (dialogs.asked[0].kind, "save");
        EXPECT_EQ (dialogs.asked[0].title, "Save Log messages as...");
        EXPECT_EQ (dialogs.asked[0].text, "*.txt");
        EXPECT_TRUE (dialogs.messages().isEmpty());
        // Each row is followed by CRLF, and none of the old content survives.
        EXPECT_EQ (target.loadFileAsString(), "1200 boot ok\r\n3400 preset loaded\r\n");
        EXPECT_EQ (filesInFolder(), juce::StringArray ({ "device.txt" }));
    }

    TEST_F (LogSave, CancelWritesNothingAndSaysNothing)
    {
        // With no file queued, the scripted save question counts as cancelled.
        view.saveLog();
        EXPECT_EQ (dialogs.asked.size(), 1u);
        EXPECT_TRUE (dialogs.messages().isEmpty());
        EXPECT_TRUE (filesInFolder().isEmpty());
    }

    // Failures that keep the old file as it was and are reported once.
    TEST_F (LogSave, AFailedSaveKeepsTheOldFileAndSaysSo)
    {
        // diskRoom is handed to DiskThatFills for the length of the save. roomEnough, 1 << 30 =
        // 1,073,741,824, is given to cases whose failure must not depend on it.
        struct Case { const char* name; juce::File target; bool isFolder; size_t diskRoom; };
        constexpr size_t roomEnough = 1 << 30;

        // The longest name a file may have: there is no room left for a temporary
        // file named after it, so the new content cannot be written beside it.
        const auto longName = folder.getChildFile (juce::String::repeatedString ("n", 251) + ".txt");
        // The folder case keeps a file inside, so it can be checked that saving onto the folder
        // did not touch its contents.
        const auto subfolder = folder.getChildFile ("logs");
        ASSERT_TRUE (subfolder.createDirectory().wasOk());
        ASSERT_TRUE (subfolder.getChildFile ("inside.txt").replaceWithText ("keep me"));

        const Case cases[] = {
            { "no room for the temporary file", longName, false, roomEnough },
            { "target is a folder", subfolder, true, roomEnough },
            { "the disk fills up part way", folder.getChildFile ("device.txt"), false, 5 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            dialogs.asked.clear();
            // A folder cannot be given file content, so only the file targets start with an old
            // log.
            if (! c.isFolder)
            {
                // Written in place: replaceWithText would itself need a temporary file.
                juce::FileOutputStream out (c.target);
                ASSERT_TRUE (out.openedOk());
                out.writeText ("the old log\r\n", false, false, nullptr);
            }
            // Snapshot taken after the old file exists, so a failed save may not add or remove any
            // entry.
            const auto before = filesInFolder();
            dialogs.filesToSave.push_back (c.target);

            {
                // The scope ends the disk limit before the checks below read files back.
                const DiskThatFills disk (c.diskRoom);
                view.saveLog();
            }

            const auto messages = dialogs.messages();
            // Exactly one message: the failure must not be reported twice or stay silent.
            ASSERT_EQ (messages.size(), 1);
            EXPECT_TRUE (messages[0].contains (c.target.getFullPathName())) << messages[0];
            EXPECT_EQ (filesInFolder(), before);
            if (c.isFolder)
                EXPECT_EQ (c.target.getChildFile ("inside.txt").loadFileAsString(), "keep me");
            else
                EXPECT_EQ (c.target.loadFileAsString(), "the old log\r\n");
        }
    }

    TEST_F (LogSave, AViewWithoutDialogsAsksNothing)
    {
        // Every place a save could fall back on is the folder: the working
        // folder, home, and Documents in it.
        ASSERT_TRUE (folder.getChildFile ("Documents").createDirectory().wasOk());
        const auto oldHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto oldWorking = juce::File::getCurrentWorkingDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());

        // Built without dialogs, so the view has nothing to ask the user with.
        LogView alone;
        alone.addMessage ("1 a");
        alone.saveLog(); // nothing to ask with: no crash, no file

        ::setenv ("HOME", oldHome.getFullPathName().toRawUTF8(), 1);
        oldWorking.setAsCurrentWorkingDirectory();
        EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Documents" }));
        // Documents must still be empty, searched recursively.
        EXPECT_TRUE (folder.getChildFile ("Documents").findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    }
}
