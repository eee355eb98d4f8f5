/*
 * Tests that CheckedFileWrite::replaceWithText either replaces a file whole or leaves its old
 * content. It does this against a disk made to fill up at chosen points, and checks that saving
 * through symbolic links keeps the link targets and the permissions. A fixture built on
 * MainComponentRig then drives the app's three save buttons. Each case switches tab, presses the
 * button, answers the save dialog with a prepared file, and checks the file, the folder and the
 * dialog messages. The last test points HOME at a scratch folder to check where each save dialog
 * starts and which name it suggests.
 */
#include "device/CheckedFileWrite.h"
#include "device/SuggestedFile.h"
#include "tests/support/DiskThatFills.h"
#include "tests/support/MainComponentRig.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>

namespace
{
    // Lists a folder's direct children, files and folders alike, sorted case-sensitively, so that
    // a leftover temporary file or folder from a write shows up in the comparisons below.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }

    TEST (CheckedFileWrite, ReplacesWholeOrNotAtAll)
    {
        const auto text = juce::String::repeatedString ("new content\n", 20000); // 240 KB: several pieces
        // diskRoom is passed to DiskThatFills; a case with no value runs without one.
        struct Case { const char* name; std::optional<size_t> diskRoom; bool succeeds; };
        // The text is 12 bytes times 20000, which is 240000 bytes, so the last failing case allows
        // 239999 bytes: the write must fail even when only its final byte has no room.
        const Case cases[] = {
            { "room enough", std::nullopt, true },
            { "disk full from the start", size_t (0), false },
            { "disk full half way", size_t (100000), false },
            { "disk full one byte short", size_t (text.getNumBytesAsUTF8() - 1), false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The temporary file's unique path is used as the name of a fresh folder for each
            // case, so the cases never see each other's files.
            juce::TemporaryFile folderName;
            const auto folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory().wasOk());
            const auto target = folder.getChildFile ("target.txt");
            // Every case starts with old content, so a failed write can be told apart from a
            // partial one.
            ASSERT_TRUE (target.replaceWithText ("the old content"));

            std::optional<DiskThatFills> disk;
            if (c.diskRoom)
                disk.emplace (*c.diskRoom);

            const auto result = CheckedFileWrite::replaceWithText (target, text);
            // The disk is released before the checks, so reading back and listing the folder run
            // without its limit.
            disk.reset();

            EXPECT_EQ (result.wasOk(), c.succeeds) << result.getErrorMessage();
            EXPECT_EQ (target.loadFileAsString(), c.succeeds ? text : juce::String ("the old content"));
            EXPECT_EQ (namesIn (folder), juce::StringArray ({ "target.txt" })) << "no temporary file is left";
            // The folder holds files, so it is removed with its contents before the next case.
            folder.deleteRecursively();
        }
    }

    // Saving over a link replaces the file it points at, and a file keeps who may read and write it.
    TEST (CheckedFileWrite, KeepsLinksAndPermissions)
    {
        namespace fs = std::filesystem;
        using P = fs::perms;
        // links holds the stored paths of the links to create, in order; an empty list saves
        // straight to the file.
        struct Case { const char* name; fs::perms permissions; std::vector<const char*> links; };
        // The path "../data/target.txt" resolves from the links folder to data/target.txt, and
        // "first.txt" resolves to links/first.txt, so the last case makes the chain second.txt to
        // first.txt to target.txt.
        const Case cases[] = {
            { "a private file", P::owner_read | P::owner_write, {} },
            { "a file the group may write", P::owner_read | P::owner_write | P::group_read | P::group_write | P::others_read, {} },
            { "a private file through a link in another folder", P::owner_read | P::owner_write, { "../data/target.txt" } },
            { "through a link to a link", P::owner_read | P::owner_write | P::group_read, { "../data/target.txt", "first.txt" } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            juce::TemporaryFile folderName;
            const auto root = folderName.getFile();
            const auto data = root.getChildFile ("data"), links = root.getChildFile ("links");
            ASSERT_TRUE (data.createDirectory().wasOk());
            ASSERT_TRUE (links.createDirectory().wasOk());
            const auto target = data.getChildFile ("target.txt");
            ASSERT_TRUE (target.replaceWithText ("the old content"));
            const auto pathOfTarget = fs::path (target.getFullPathName().toStdString());
            // Sets the exact permissions that must come back after the save; the group-writable
            // case shows that the write does not narrow them.
            fs::permissions (pathOfTarget, c.permissions);

            // Each link points at the one before it; the save goes through the last.
            auto saved = target;
            const char* names[] = { "first.txt", "second.txt" };
            for (size_t i = 0; i < c.links.size(); ++i)
            {
                saved = links.getChildFile (names[i]);
                fs::create_symlink (c.links[i], fs::path (saved.getFullPathName().toStdString()));
            }

            const auto result = CheckedFileWrite::replaceWithText (saved, "the new content");
            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

            EXPECT_EQ (target.loadFileAsString(), "the new content");
            // Masking drops any bits outside the permission set before the comparison.
            EXPECT_EQ (fs::status (pathOfTarget).permissions() & P::mask, c.permissions);
            for (size_t i = 0; i < c.links.size(); ++i)
            {
                const auto link = fs::path (links.getChildFile (names[i]).getFullPathName().toStdString());
                // symlink_status looks at the link itself, so this fails if the save replaced the
                // link with a plain file.
                EXPECT_TRUE (fs::is_symlink (fs::symlink_status (link))) << names[i];
                // The link's stored path must be unchanged, not rewritten to point elsewhere.
                EXPECT_EQ (fs::read_symlink (link), fs::path (c.links[i]));
            }
            EXPECT_EQ (namesIn (data), juce::StringArray ({ "target.txt" })) << "no temporary file is left";
            // Only the links remain in their folder: no temporary file was made beside the link.
            EXPECT_EQ (namesIn (links).size(), (int) c.links.size());
            root.deleteRecursively();
        }
    }

    //==============================================================================
    // The app's three saves, each through its button, against a disk that fills up.
    struct SavesFixture : public ::testing::Test,
                          protected MainComponentRig
    {
        // Starts the rig with the device plugged in and waits until the snapshot list has been
        // read and the control list holds text, so the preset and backup saves have data; the log
        // line gives the log save something to write.
        void SetUp() override
        {
            start();
            plugIn();
            main->getTabs().setCurrentTabIndex (MainComponent::snapshotsTab);
            ASSERT_TRUE (controller.waitUntilIdle (5000));
            ASSERT_TRUE (MessagePump::runUntil ([this] { return main->getSession().getSnapshotLibrarian().hasReadList()
                                                               && main->getSession().getControlList().getDocumentText().isNotEmpty(); }));
            main->getLogView().addMessage ("1200 boot ok");
        }

        void TearDown() override { stop(); }

        // One save: its tab, how to reach its button on a given MainComponent, and the file name
        // it uses in the folder.
        struct Save { const char* name; int tab; std::function<juce::Button& (MainComponent&)> button; const char* fileName; };

        static std::vector<Save> saves()
        {
            return {
                { "preset", MainComponent::presetTab, [] (MainComponent& m) -> juce::Button& { return m.getPresetView().saveAsButton; }, "set.qpr" },
                { "log", MainComponent::logsTab, [] (MainComponent& m) -> juce::Button& { return *findButton (m.getLogView(), "log-save"); }, "device.txt" },
                { "backup", MainComponent::snapshotsTab, [] (MainComponent& m) -> juce::Button& { return m.getSnapshotView().getBackUpButton(); }, "bank.qsn" },
            };
        }

        // Returns null if no child has that ID or if the child is not a Button.
        static juce::Button* findButton (juce::Component& parent, const juce::String& id)
        {
            return dynamic_cast<juce::Button*> (parent.findChildWithID (id));
        }

        void press (const Save& save)
        {
            main->getTabs().setCurrentTabIndex (save.tab);
            // The short pump lets the tab switch take effect before the button on that tab is
            // clicked.
            MessagePump::runFor (10);
            window->click (save.button (*main));
        }
    };

    TEST_F (SavesFixture, AFullDiskKeepsTheOldFileAndTellsTheUser)
    {
        for (const auto& save : saves())
        {
            SCOPED_TRACE (save.name);
            const auto target = folder.getChildFile (save.fileName);
            ASSERT_TRUE (target.replaceWithText ("precious old content"));
            // Clears the dialogs recorded so far and queues the file the save dialog will answer
            // with.
            platform.dialogs.asked.clear();
            platform.dialogs.filesToSave.push_back (target);

            {
                // Room for only four bytes; the block ends the disk's limit before the checks
                // below.
                const DiskThatFills disk (4);
                press (save);
            }

            EXPECT_EQ (target.loadFileAsString(), "precious old content");
            // The folder must hold only the target: the failed save left no temporary file.
            EXPECT_EQ (namesIn (folder), juce::StringArray (save.fileName));
            const auto messages = platform.dialogs.messages();
            // Exactly one message must appear, naming the file and the likely cause.
            ASSERT_EQ (messages.size(), 1);
            EXPECT_TRUE (messages[0].contains (target.getFullPathName())) << messages[0];
            EXPECT_TRUE (messages[0].contains ("disk may be full")) << messages[0];

            // With room on the disk the same save replaces the file.
            platform.dialogs.asked.clear();
            platform.dialogs.filesToSave.push_back (target);
            press (save);
            EXPECT_TRUE (platform.dialogs.messages().isEmpty()) << platform.dialogs.messages().joinIntoString ("|");
            EXPECT_NE (target.loadFileAsString(), "precious old content");
            EXPECT_TRUE (target.loadFileAsString().isNotEmpty());
            EXPECT_EQ (namesIn (folder), juce::StringArray (save.fileName));
            // Deleting the target keeps the folder to one file for the next save's checks.
            target.deleteFile();
        }
    }

    // The log in Documents or else home; the preset and the backup in the
    // library folder (made for the save), under a dated name.
    TEST_F (SavesFixture, EachSaveOffersALegalNameInTheLibraryOrDocumentsOrElseHome)
    {
        const auto home = folder.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory().wasOk());
        // The old HOME is kept so it can be restored at the end, since setenv changes it for the
        // whole process.
        const juce::String oldHome = std::getenv ("HOME");
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        // The name has a leading and a trailing space and the characters : / < > ?; removing those
        // and trimming gives "Live AB set", which the suggestion then follows with a date and
        // time.
        controller.getState().setPresetDocument (R"({"name":" Live: A/B <set>? ","controls":[]})");
        controller.sendChangeNotice();
        // The summary keeps the name's leading space; only the suggested file name is cleaned.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return main->getSession().getPresetSummary().name.startsWith (" Live"); }));

        // save indexes saves(), where 0 is the preset, 1 the log and 2 the backup; pattern must
        // match the whole suggested file name.
        struct Case { const char* name; int save; bool inLibrary; const char* pattern; };
        const Case cases[] = {
            { "preset: illegal characters removed", 0, true, R"(Live AB set \d{4}-\d\d-\d\d \d\d-\d\d\.qpr)" },
            { "log", 1, false, R"(Log\.txt)" },
            { "backup", 2, true, R"(Snapshots \d{4}-\d\d-\d\d \d\d-\d\d\.qsn)" },
        };

        // Documents is made only before the second pass, so the log's folder is home in the first
        // pass and Documents in the second.
        for (const bool withDocuments : { false, true })
        {
            if (withDocuments)
            {
                ASSERT_TRUE (home.getChildFile ("Documents").createDirectory().wasOk());
            }

            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.name) + (withDocuments ? " with Documents" : " without Documents"));
                platform.dialogs.asked.clear();
                press (saves()[(size_t) c.save]);
                // Each press must open exactly one save dialog.
                ASSERT_EQ (platform.dialogs.asked.size(), 1u);
                const auto& suggestion = platform.dialogs.asked[0].suggestion;
                const auto expectedFolder = c.inLibrary ? platform.libraryFolder
                                                        : (withDocuments ? home.getChildFile ("Documents") : home);
                EXPECT_EQ (suggestion.getParentDirectory(), expectedFolder);
                EXPECT_TRUE (std::regex_match (suggestion.getFileName().toStdString(), std::regex (c.pattern)))
                    << suggestion.getFileName();
            }
        }
        EXPECT_TRUE (platform.libraryFolder.isDirectory()) << "made on its first use";

        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    }
}
