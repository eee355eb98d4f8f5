/*
 * Drives SnapshotBackupDocument, an editor for one snapshot backup file, through SnapshotWriter
 * edits, undo and redo, saving, refused opens, a failed save and closing. The fixture writes a
 * four-snapshot backup into a temporary folder, opens it and listens for the writer's
 * announcements. Tests compare lists through a map from bank and slot to name and colour, so
 * record order does not matter. Edits change only the in-memory list and history. The file changes
 * on saveToFile, which also clears the unsaved state.
 */
#include "snapshots/SnapshotBackup.h"
#include "snapshots/SnapshotBackupDocument.h"
#include "tests/support/DiskThatFills.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
    using Place = std::pair<int, int>;
    using Held = std::map<Place, std::pair<juce::String, juce::String>>; // place: name, colour

    // Keys are bank first, then slot, while SnapshotRecord's brace order is slot, bank, colour,
    // name, as in the save calls below. A later record at the same place would overwrite an
    // earlier one.
    Held held (const SnapshotList& list)
    {
        Held h;
        for (const auto& r : list.getRecords())
            h[{ r.bankNumber, r.slot }] = { r.name, r.color };
        return h;
    }

    // Formats a map as "bank/slot name colour" entries joined by commas, used as the failure
    // message when two lists differ.
    std::string describe (const Held& h)
    {
        juce::StringArray parts;
        for (const auto& [place, record] : h)
            parts.add (juce::String (place.first) + "/" + juce::String (place.second) + " " + record.first + " " + record.second);
        return parts.joinIntoString (", ").toStdString();
    }

    // Counts each listener call. The failure, lost-history and restore calls share one counter
    // because these tests expect none of them.
    struct Announcements : public SnapshotWriter::Listener
    {
        int changed = 0, made = 0, other = 0;
        void snapshotsChanged() override { ++changed; }
        void changeMade() override       { ++made; }
        void changeFailed() override     { ++other; }
        void historyLost() override      { ++other; }
        void restoreStarted() override   { ++other; }
    };

    // A backup file in a folder of its own, opened in a document.
    struct SnapshotBackupDocumentFixture : public ::testing::Test
    {
        // Used only for a unique path: SetUp creates a folder there and TearDown deletes it with
        // its contents.
        juce::TemporaryFile folderName;
        juce::File folder;
        juce::File file;
        SnapshotBackupDocument document;
        Announcements heard;

        // The fixture file's contents as a map, matched against the opened list before each test
        // starts.
        const Held original {
            { { 0, 0 }, { "Intro", "FFFFFF" } },
            { { 0, 1 }, { "Verse A", "529DEC" } },
            { { 0, 6 }, { "Chorus", "C44795" } },
            { { 1, 35 }, { "Outro", "F45C51" } },
        };

        void SetUp() override
        {
            folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory().wasOk());
            file = folder.getChildFile ("Snapshots 2026-12-15.qsn");
            ASSERT_TRUE (file.replaceWithText (R"([
                {"slot":0,"bankNumber":0,"name":"Intro","color":"FFFFFF"},
                {"slot":1,"bankNumber":0,"name":"Verse A","color":"529DEC"},
                {"slot":6,"bankNumber":0,"name":"Chorus","color":"C44795"},
                {"slot":35,"bankNumber":1,"name":"Outro","color":"F45C51"}
            ])"));
            const auto opened = document.open (file);
            ASSERT_TRUE (opened.wasOk()) << opened.getErrorMessage();
            ASSERT_EQ (held (document.getList()), original);
            // Added after open, so the counters start from the opened state.
            document.addListener (&heard);
        }

        void TearDown() override
        {
            document.removeListener (&heard);
            folder.deleteRecursively();
        }
    };

    // Every edit changes only the document's list, in one step the buttons
    // name, which undo takes back and redo makes again.
    TEST_F (SnapshotBackupDocumentFixture, EditsUndoesAndRedoesEachStep)
    {
        // after holds only the places whose content changes, and emptied lists the places left
        // vacant. The expected list is original minus emptied, then overwritten by after.
        struct Case
        {
            const char* name;
            std::function<void (SnapshotWriter&)> edit;
            Held after;   // the places the edit changes, and only those
            std::vector<Place> emptied;
        };

        // Moving onto an occupied place swaps the two snapshots, while moving onto a vacant one
        // empties the source; 11/35 is the last bank and slot. Each name must match the undo
        // description the document gives.
        const Case cases[] = {
            { "move of Intro", [] (SnapshotWriter& w) { w.move (0, 0, 0, 20); }, { { { 0, 20 }, { "Intro", "FFFFFF" } } }, { { 0, 0 } } },
            { "move of Verse A", [] (SnapshotWriter& w) { w.move (0, 1, 11, 35); }, { { { 11, 35 }, { "Verse A", "529DEC" } } }, { { 0, 1 } } },
            { "swap of Intro and Verse A", [] (SnapshotWriter& w) { w.move (0, 0, 0, 1); },
              { { { 0, 0 }, { "Verse A", "529DEC" } }, { { 0, 1 }, { "Intro", "FFFFFF" } } }, {} },
            { "swap of Outro and Chorus", [] (SnapshotWriter& w) { w.move (1, 35, 0, 6); },
              { { { 0, 6 }, { "Outro", "F45C51" } }, { { 1, 35 }, { "Chorus", "C44795" } } }, {} },
            { "rename of Chorus", [] (SnapshotWriter& w) { w.save ({ 6, 0, "C44795", "Bridge" }); }, { { { 0, 6 }, { "Bridge", "C44795" } } }, {} },
            { "recolour of Outro", [] (SnapshotWriter& w) { w.save ({ 35, 1, "03A598", "Outro" }); }, { { { 1, 35 }, { "Outro", "03A598" } } }, {} },
            { "change of Intro", [] (SnapshotWriter& w) { w.save ({ 0, 0, "000000", "" }); }, { { { 0, 0 }, { "", "000000" } } }, {} },
            { "removal of Verse A", [] (SnapshotWriter& w) { w.remove (0, 1); }, {}, { { 0, 1 } } },
        };

        const auto fileText = file.loadFileAsString();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Reopening the unchanged file resets both the list and the history, so each case
            // starts from original with nothing to undo.
            ASSERT_TRUE (document.open (file).wasOk());
            // Clears the counts left by the previous case.
            heard = {};

            auto expected = original;
            for (const auto& place : c.emptied)
                expected.erase (place);
            for (const auto& [place, record] : c.after)
                expected[place] = record;

            // Each edit must announce exactly one list change and one change made.
            c.edit (document);
            EXPECT_EQ (held (document.getList()), expected) << describe (held (document.getList()));
            EXPECT_EQ (document.getHistory().getUndoDescription(), c.name);
            EXPECT_TRUE (document.hasUnsavedChanges());
            EXPECT_EQ (heard.changed, 1);
            EXPECT_EQ (heard.made, 1);

            document.undo();
            EXPECT_EQ (held (document.getList()), original) << describe (held (document.getList()));
            // Undoing to the opened state counts as saved, because the list matches the file
            // again.
            EXPECT_FALSE (document.hasUnsavedChanges()) << "back to what the file holds";
            EXPECT_EQ (document.getHistory().getRedoDescription(), c.name);

            document.redo();
            EXPECT_EQ (held (document.getList()), expected) << describe (held (document.getList()));
            EXPECT_TRUE (document.hasUnsavedChanges());
            EXPECT_EQ (heard.other, 0) << "nothing is sent, so nothing fails or restores";
            EXPECT_EQ (file.loadFileAsString(), fileText) << "only Save writes the file";
        }
    }

    // Requests that would change nothing make no step and leave nothing unsaved.
    TEST_F (SnapshotBackupDocumentFixture, RequestsThatChangeNothingMakeNoStep)
    {
        struct Case { const char* name; std::function<void (SnapshotWriter&)> edit; };
        // Each request is a no-op. The cases are an empty source, the same place, slot 36 or bank
        // 12 beyond the store's edges, a save identical to the stored record or at a vacant place,
        // removing nothing, and choosing a bank, which makes no step in the document.
        const Case cases[] = {
            { "move from an empty place", [] (SnapshotWriter& w) { w.move (0, 2, 0, 3); } },
            { "move onto its own place", [] (SnapshotWriter& w) { w.move (0, 0, 0, 0); } },
            { "move outside the store", [] (SnapshotWriter& w) { w.move (0, 0, 0, 36); } },
            { "move to bank 13", [] (SnapshotWriter& w) { w.move (0, 0, 12, 0); } },
            { "save as it is", [] (SnapshotWriter& w) { w.save ({ 0, 0, "FFFFFF", "Intro" }); } },
            { "save at an empty place", [] (SnapshotWriter& w) { w.save ({ 2, 0, "FFFFFF", "New" }); } },
            { "remove an empty place", [] (SnapshotWriter& w) { w.remove (5, 5); } },
            { "select a bank", [] (SnapshotWriter& w) { w.selectBank (3); } },
        };

        // No reset is needed between cases, because each must leave the list and history as they
        // were opened.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            c.edit (document);
            EXPECT_EQ (held (document.getList()), original);
            EXPECT_FALSE (document.getHistory().canUndo());
            EXPECT_FALSE (document.hasUnsavedChanges());
            EXPECT_EQ (heard.changed + heard.made + heard.other, 0);
        }
    }

    // A whole store with texts that need escaping: saved after an edit, the
    // file holds every snapshot, and today's restore, the controller's list
    // format (what older versions read) and a new document all read it so.
    TEST_F (SnapshotBackupDocumentFixture, SaveKeepsEverySnapshotInTheFormatRestoresRead)
    {
        // The names include non-ASCII, quotes, a backslash, a tab, an empty name and a four-byte
        // UTF-8 sequence. The colours include an empty one and a lower-case one, so the save must
        // escape each of them and keep it exact.
        const char* const names[] = { "Intro", "Gr\xc3\xb6\xc3\x9f\x65", "Say \"hi\"", "back\\slash", "tab\tbreak", "", "\xf0\x9f\x8e\xb9" };
        const char* const colours[] = { "529DEC", "", "ff0000", "C44795" };
        SnapshotList whole;
        // Every place is filled, using name index (bank * 5 + slot) % 7 and colour index (bank +
        // slot) % 4. For bank 1, slot 3, that gives name 1 and colour 0.
        for (int bank = 0; bank < SnapshotList::numBanks; ++bank)
            for (int slot = 0; slot < SnapshotList::slotsPerBank; ++slot)
                whole.store ({ slot, bank, colours[(bank + slot) % 4], juce::String::fromUTF8 (names[(bank * 5 + slot) % 7]) });
        ASSERT_TRUE (SnapshotBackup::write (whole, file).wasOk());
        ASSERT_TRUE (document.open (file).wasOk());
        // 432 records is 12 banks of 36 slots, the same edges the refusal cases show.
        ASSERT_EQ (document.getList().getRecords().size(), 432);

        // In a full store the target is always occupied, so the move becomes a swap of the first
        // and last places.
        document.move (0, 0, 11, 35); // a swap in a full store
        auto expected = held (whole);
        std::swap (expected[{ 0, 0 }], expected[{ 11, 35 }]);
        ASSERT_EQ (held (document.getList()), expected);

        const auto saved = document.saveToFile();
        ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
        EXPECT_FALSE (document.hasUnsavedChanges());
        EXPECT_TRUE (document.getHistory().canUndo()) << "saving keeps the history";

        juce::Array<SnapshotRecord> restored;
        // read fills a plain array, and replace turns it into a list for comparison.
        ASSERT_TRUE (SnapshotBackup::read (file, restored).wasOk());
        SnapshotList restoredList;
        restoredList.replace (restored);
        EXPECT_EQ (held (restoredList), expected);

        SnapshotList older;
        ASSERT_TRUE (older.load (file.loadFileAsString()));
        EXPECT_EQ (held (older), expected);

        SnapshotBackupDocument reopened;
        ASSERT_TRUE (reopened.open (file).wasOk());
        EXPECT_EQ (held (reopened.getList()), expected);

        // An undo after the save is an unsaved change again.
        document.undo();
        EXPECT_TRUE (document.hasUnsavedChanges());
    }

    // A file that is not a backup, or is too large, is refused with the reason;
    // the backup open before, its unsaved edit and its history stay as they were.
    TEST_F (SnapshotBackupDocumentFixture, RefusesWhatIsNotABackupAndChangesNothing)
    {
        // make prepares the named file and returns it; reason is a fragment that the error message
        // must contain.
        struct Case { const char* name; std::function<juce::File (const juce::File&)> make; const char* reason; };
        // Returns a make function that writes the given text to the file.
        const auto withText = [] (const char* text)
        {
            return [text] (const juce::File& f) { f.replaceWithText (text); return f; };
        };
        // Entries are counted from 1, so a bad first element is entry 1 and a bad second one is
        // entry 2. A missing path and a folder give the same reason.
        const Case cases[] = {
            { "a missing file", [] (const juce::File& f) { return f; }, "does not exist" },
            { "a folder", [] (const juce::File& f) { f.createDirectory(); return f; }, "does not exist" },
            { "a preset file", withText (R"({"name":"Live","controls":[]})"), "not a list of snapshots" },
            { "not JSON", withText ("Snapshots of the gig"), "not a list of snapshots" },
            { "an empty file", withText (""), "not a list of snapshots" },
            { "a list of numbers", withText ("[1, 2]"), "entry 1 is not a snapshot" },
            { "a snapshot without a colour", withText (R"([{"slot":1,"bankNumber":0,"name":"A","color":"FFFFFF"},{"slot":2,"bankNumber":0,"name":"B"}])"),
              "entry 2 is not a snapshot" },
            { "a bank the controller lacks", withText (R"([{"slot":1,"bankNumber":12,"name":"A","color":"FFFFFF"}])"), "place the controller does not have" },
            { "two at one place", withText (R"([{"slot":1,"bankNumber":0,"name":"A","color":""},{"slot":1,"bankNumber":0,"name":"B","color":""}])"),
              "two snapshots for the same place" },
            { "binary", [] (const juce::File& f) { const char bytes[] = { '[', ']', 0, 1, 2 }; f.replaceWithData (bytes, sizeof (bytes)); return f; },
              "not text" },
            { "invalid UTF-8", [] (const juce::File& f) { const unsigned char bytes[] = { '[', 0xC3, ']' }; f.replaceWithData (bytes, sizeof (bytes)); return f; },
              "not text" },
            { "too large", [] (const juce::File& f)
              {
                  // maxFileBytes spaces between two brackets make a file of maxFileBytes + 2
                  // bytes, although its content is a valid empty list.
                  juce::FileOutputStream out (f);
                  out.writeString ("[");
                  out.writeRepeatedByte (' ', static_cast<size_t> (SnapshotBackup::maxFileBytes));
                  out.writeString ("]");
                  return f;
              }, "too large" },
        };

        // Leaves an unsaved edit with its history, so each refused open can be shown to keep both.
        document.move (0, 0, 0, 20);
        const auto edited = held (document.getList());
        heard = {};

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Each bad file is named after its case, with spaces turned into hyphens, inside the
            // fixture folder.
            const auto bad = c.make (folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".qsn"));

            const auto result = document.open (bad);
            ASSERT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
            // A refused open keeps the earlier file as the document's file.
            EXPECT_EQ (document.getFile(), file);
            EXPECT_EQ (held (document.getList()), edited);
            EXPECT_TRUE (document.hasUnsavedChanges());
            EXPECT_EQ (document.getHistory().getUndoDescription(), "move of Intro");
            EXPECT_EQ (heard.changed + heard.made + heard.other, 0);
        }
    }

    // A save that fails (a full disk) leaves the file as it was and the edits unsaved.
    TEST_F (SnapshotBackupDocumentFixture, AFailedSaveKeepsTheFileAndTheEdits)
    {
        // The file text before the removal, used to show that the failed save left it intact.
        const auto before = file.loadFileAsString();
        document.remove (0, 6);

        juce::Result result = juce::Result::ok();
        {
            // The disk fills only while this object lives, so the save inside the block fails and
            // the later save can succeed.
            const DiskThatFills disk (8);
            result = document.saveToFile();
        }
        ASSERT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("disk may be full")) << result.getErrorMessage();
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_TRUE (document.hasUnsavedChanges());

        // Once the disk is back, saving works, and the reopened file lacks 0/6, leaving 3 of the 4
        // snapshots.
        ASSERT_TRUE (document.saveToFile().wasOk());
        SnapshotBackupDocument reopened;
        ASSERT_TRUE (reopened.open (file).wasOk());
        EXPECT_EQ (reopened.getList().findInList (0, 6), nullptr);
        EXPECT_EQ (reopened.getList().getRecords().size(), 3);
    }

    TEST_F (SnapshotBackupDocumentFixture, ClosingForgetsTheFileItsListAndHistory)
    {
        // Leaves an unsaved edit so that close can be seen to discard it along with the history.
        document.move (0, 0, 0, 20);
        document.close();
        EXPECT_FALSE (document.isOpen());
        EXPECT_TRUE (document.getList().getRecords().isEmpty());
        EXPECT_FALSE (document.getHistory().canUndo());
        EXPECT_FALSE (document.hasUnsavedChanges());
        // With no file open, saving fails and edits make no history.
        EXPECT_TRUE (document.saveToFile().failed());
        document.move (0, 0, 0, 1);
        EXPECT_FALSE (document.getHistory().canUndo()) << "nothing to edit";
    }
}
