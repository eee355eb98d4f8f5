/*
 * Drives the library tab as a user would: LibraryFolder lists a temporary folder, LibraryView
 * shows that list, and LibraryFlow carries out the actions, asking through ScriptedUserDialogs,
 * whose queues of answers the tests fill and whose record of questions and messages they read.
 * HeadlessWindow delivers real clicks and key presses to the view. Work that leaves the folder
 * arrives through the flow's callbacks, which the fixture records as lines in handedOn, so each
 * test compares what was handed on, what the dialogs were asked and which rows are shown.
 */
#include "library/LibraryFlow.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/unit/library/LibraryFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // The library tab on a folder of the test's own, driven with real pointer
    // and key events; the dialogs answer from the test's queues.
    struct LibraryTab : public ::testing::Test
    {
        // Declaration order matters: each member is built from the ones above it (folder from
        // files, view from the folder's list, flow from folder, view and dialogs), and members are
        // destroyed in the reverse order.
        LibraryFiles files;
        LibraryFolder folder { files.folder };
        LibraryView view { folder.getList() };
        ScriptedUserDialogs dialogs;
        LibraryFlow flow { folder, view, dialogs };
        // Created in SetUp, after the view has its size, and removed in TearDown.
        std::unique_ptr<HeadlessWindow> window;
        juce::StringArray handedOn;

        void SetUp() override
        {
            files.write ("Alpha.qpr", LibraryFiles::preset (2));
            files.write ("Bravo.qpr", LibraryFiles::preset (5));
            files.write ("Charlie.qsn", LibraryFiles::backup (3));
            // Delta.qpr holds valid JSON that is not a preset, so it is listed but refused by open
            // and send.
            files.write ("Delta.qpr", "[1,2]");
            view.setSize (800, 420);
            window = std::make_unique<HeadlessWindow> (view);
            flow.onOpenPreset = [this] (const juce::File& f) { handedOn.add ("open preset " + f.getFileName()); };
            flow.onOpenBackup = [this] (const juce::File& f) { handedOn.add ("open backup " + f.getFileName()); };
            flow.onRestoreBackup = [this] (const juce::File& f) { handedOn.add ("restore " + f.getFileName()); };
            flow.onFolderChanged = [this] (const juce::File& f) { handedOn.add ("folder " + f.getFileName()); };
            // sendPreset records the file and then fails, so the send case sees both a hand-on and
            // the failure's text as a message.
            flow.sendPreset = [this] (const juce::File& f) { handedOn.add ("send " + f.getFileName()); return juce::Result::fail ("Connect the controller first."); };
            folder.start();
            // Waits for both the completed list and all four rows in the view, since the view
            // takes the list through the message loop.
            ASSERT_TRUE (MessagePump::runUntil ([this] { return folder.getList().isComplete() && view.getRows().size() == 4; }));
        }

        void TearDown() override
        {
            window.reset();
        }

        juce::String shown() const
        {
            juce::StringArray names;
            for (const auto& row : view.getRows())
                names.add (row.name());
            return names.joinIntoString (" ");
        }

        // Sorting and text changes reach the view through the message loop.
        bool shows (const juce::String& expected)
        {
            return MessagePump::runUntil ([&] { return shown() == expected; }, 5000);
        }

        // Clicks the centre of the named row at its current position, turning the table's screen
        // position into window coordinates; the index is looked up in the shown order, so it
        // follows sorting and filtering.
        void clickRow (const juce::String& name)
        {
            const auto& rows = view.getRows();
            for (size_t i = 0; i < rows.size(); ++i)
            {
                if (rows[i].name() == name)
                {
                    auto& table = view.getTable();
                    const auto area = table.getRowPosition ((int) i, true);
                    window->click (table.getScreenPosition() - window->getScreenPosition() + area.getCentre());
                    return;
                }
            }
            // FAIL ends this helper, not the test; the caller goes on after the recorded failure.
            FAIL() << "no row " << name;
        }

        // Clicks the centre of the header column at columnIndex, counted from 0.
        void clickHeader (int columnIndex)
        {
            auto& header = view.getTable().getHeader();
            window->click (header.getScreenPosition() - window->getScreenPosition() + header.getColumnPosition (columnIndex).getCentre());
        }
    };

    TEST_F (LibraryTab, SearchAndHeaderClicksArrangeTheRowsAndTheSelectionStays)
    {
        EXPECT_EQ (shown(), "Alpha Bravo Charlie Delta");
        clickRow ("Bravo");
        EXPECT_EQ (view.getSelectedFile(), "Bravo.qpr");

        // Name again: descending; then Size, smallest first.
        clickHeader (0);
        EXPECT_TRUE (shows ("Delta Charlie Bravo Alpha")) << shown();
        // Column 3 is Size: Delta's five bytes of "[1,2]" come first and Bravo's five controls
        // last, which puts the selected Bravo in row 3.
        clickHeader (3);
        EXPECT_TRUE (shows ("Delta Alpha Charlie Bravo")) << shown();
        EXPECT_EQ (view.getArrangement().column, LibraryArrangement::Column::size);
        EXPECT_EQ (view.getSelectedFile(), "Bravo.qpr");
        EXPECT_TRUE (view.getTable().isRowSelected (3)) << "the selection follows its file to its new row";

        window->click (view.getSearchBox());
        window->typeText ("A");
        MessagePump::runFor (50);
        EXPECT_EQ (shown(), "Delta Alpha Charlie Bravo") << "every name has an a";
        // The search is now "Alp", which only Alpha contains.
        window->typeText ("lp");
        EXPECT_TRUE (shows ("Alpha")) << shown();
        EXPECT_FALSE (view.getDeleteButton().isEnabled()) << "the selected file is filtered out";

        // Escape empties the search, and the selection, hidden while filtered, comes back to
        // Bravo.
        window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (shows ("Delta Alpha Charlie Bravo")) << shown();
        EXPECT_EQ (view.getSelectedFile(), "Bravo.qpr");
        EXPECT_TRUE (view.getDeleteButton().isEnabled());

        // Files added outside show up in order; the selection keeps its file.
        files.write ("Aaa.qsn", "[]");
        folder.rescanNow();
        ASSERT_TRUE (MessagePump::runUntil ([this] { return view.getRows().size() == 5; }));
        EXPECT_EQ (shown(), "Aaa Delta Alpha Charlie Bravo");
        EXPECT_TRUE (view.getTable().isRowSelected (4));
    }

    TEST_F (LibraryTab, OpenSendAndRestoreHandOnOnlyFilesThatHoldTheirDocument)
    {
        // Each case picks a row, clicks one of the view's buttons, and states what must be handed
        // on and which message the dialogs must show; nullptr means nothing.
        struct Case { const char* row; std::function<juce::Button& (LibraryView&)> button; const char* handedOn; const char* message; };
        const Case cases[] = {
            { "Alpha", [] (LibraryView& v) -> juce::Button& { return v.getOpenButton(); }, "open preset Alpha.qpr", nullptr },
            { "Charlie", [] (LibraryView& v) -> juce::Button& { return v.getOpenButton(); }, "open backup Charlie.qsn", nullptr },
            { "Charlie", [] (LibraryView& v) -> juce::Button& { return v.getRestoreButton(); }, "restore Charlie.qsn", nullptr },
            { "Bravo", [] (LibraryView& v) -> juce::Button& { return v.getSendButton(); }, "send Bravo.qpr", "Connect the controller first." },
            { "Delta", [] (LibraryView& v) -> juce::Button& { return v.getOpenButton(); }, nullptr, "Delta.qpr is not a preset. Nothing was changed." },
            { "Delta", [] (LibraryView& v) -> juce::Button& { return v.getSendButton(); }, nullptr, "Delta.qpr is not a preset. Nothing was changed." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.row);
            handedOn.clear();
            dialogs.asked.clear();
            clickRow (c.row);
            // The button is fetched through the case's function because it belongs to this
            // fixture's view.
            window->click (c.button (view));
            EXPECT_EQ (handedOn.joinIntoString ("|"), c.handedOn != nullptr ? c.handedOn : "");
            EXPECT_EQ (dialogs.messages().joinIntoString ("|"), c.message != nullptr ? c.message : "");
        }

        // A file that changed into something else since it was listed is refused too.
        files.write ("Alpha.qpr", "not json");
        handedOn.clear();
        dialogs.asked.clear();
        clickRow ("Alpha");
        window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (handedOn.isEmpty());
        EXPECT_EQ (dialogs.messages().joinIntoString ("|"), "Alpha.qpr is not a preset. Nothing was changed.");
    }

    TEST_F (LibraryTab, DuplicateAndRenameSelectTheNewFile)
    {
        clickRow ("Alpha");
        window->click (view.getDuplicateButton());
        EXPECT_TRUE (dialogs.messages().isEmpty());
        // The copy takes the name with " copy" added and sorts straight after Alpha.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return shown() == "Alpha Alpha copy Bravo Charlie Delta"; })) << shown();
        EXPECT_EQ (view.getSelectedFile(), "Alpha copy.qpr");
        EXPECT_EQ (view.getNoticeText(), "Copied Alpha.qpr to Alpha copy.qpr.");

        window->click (view.getRenameButton());
        ASSERT_TRUE (view.getRenameBox().isVisible());
        // The rename box offers the name without its extension.
        EXPECT_EQ (view.getRenameBox().getText(), "Alpha copy");
        // Ctrl+A selects the whole name so the typed text replaces it.
        window->pressKey (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
        window->typeText ("Bravo");
        window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (MessagePump::runUntil ([this] { return ! dialogs.messages().isEmpty(); }, 5000)) << "Return comes through the message loop";
        // Renaming onto Bravo is refused with this message, and Bravo.qpr keeps its five-control
        // content.
        EXPECT_EQ (dialogs.messages().joinIntoString ("|"), "There is already a file named Bravo.qpr; Alpha copy.qpr keeps its name.");
        EXPECT_FALSE (view.getRenameBox().isVisible());
        EXPECT_EQ (files.folder.getChildFile ("Bravo.qpr").loadFileAsString(), LibraryFiles::preset (5));

        window->click (view.getRenameButton());
        window->pressKey (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
        window->typeText ("Encore");
        window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        // Encore sorts last in name order, and its content is Alpha's two-control preset carried
        // over by the copy.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return shown() == "Alpha Bravo Charlie Delta Encore"; })) << shown();
        EXPECT_EQ (view.getSelectedFile(), "Encore.qpr");
        EXPECT_EQ (files.folder.getChildFile ("Encore.qpr").loadFileAsString(), LibraryFiles::preset (2));
    }

    TEST_F (LibraryTab, DeleteAsksFirstAndMovesTheFileToTheTrash)
    {
        // HOME points at a folder inside the temporary library, so the trash the file moves to
        // lies under it and is removed with the rest.
        const auto home = files.folder.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory().wasOk());
        const juce::String oldHome = std::getenv ("HOME");
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        clickRow ("Bravo");
        // The first confirmation answers no, so the Delete key's question leaves the file in
        // place.
        dialogs.confirmations.push_back (false);
        window->pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
        ASSERT_EQ (dialogs.asked.size(), 1u);
        EXPECT_EQ (dialogs.asked[0].kind, "confirm");
        EXPECT_EQ (dialogs.asked[0].text, "Move Bravo.qpr to the trash?");
        EXPECT_TRUE (files.folder.getChildFile ("Bravo.qpr").existsAsFile()) << "declined";

        // Yes this time, through the Delete button.
        dialogs.confirmations.push_back (true);
        window->click (view.getDeleteButton());
        ASSERT_TRUE (MessagePump::runUntil ([this] { return shown() == "Alpha Charlie Delta"; })) << shown();
        EXPECT_TRUE (home.getChildFile (".local/share/Trash/files/Bravo.qpr").existsAsFile());
        EXPECT_EQ (view.getNoticeText(), "Moved Bravo.qpr to the trash.");
        EXPECT_TRUE (dialogs.messages().isEmpty());
        EXPECT_FALSE (view.getDeleteButton().isEnabled()) << "nothing is selected any more";

        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    }

    TEST_F (LibraryTab, ChangeFolderListsTheChosenFolderAndAnnouncesIt)
    {
        LibraryFiles other;
        other.write ("Elsewhere.qsn", LibraryFiles::backup (1));

        // Cancelled, then a file rather than a folder, then the folder.
        window->click (view.getChangeFolderButton());
        dialogs.foldersToChoose.push_back (other.folder.getChildFile ("Elsewhere.qsn"));
        window->click (view.getChangeFolderButton());
        EXPECT_EQ (dialogs.messages().size(), 1);
        EXPECT_EQ (folder.getFolder(), files.folder);
        EXPECT_TRUE (handedOn.isEmpty());

        dialogs.foldersToChoose.push_back (other.folder);
        window->click (view.getChangeFolderButton());
        // Three choosers and the message about the file.
        ASSERT_EQ (dialogs.asked.size(), 4u);
        EXPECT_EQ (dialogs.asked[3].kind, "folder");
        EXPECT_EQ (dialogs.asked[3].suggestion, files.folder) << "the chooser starts at the current folder";
        // Only the final choice reaches onFolderChanged, with the chosen folder.
        EXPECT_EQ (handedOn.joinIntoString ("|"), "folder " + other.folder.getFileName());
        ASSERT_TRUE (MessagePump::runUntil ([this] { return folder.getList().isComplete() && shown() == "Elsewhere"; })) << shown();
        EXPECT_TRUE (view.getFolderLabel().getText().startsWith (other.folder.getFullPathName())) << view.getFolderLabel().getText();
    }
}
