/*
 * Tests a 36-cell, twelve-bank snapshot grid against a live record list in a headless window. The
 * fixture wires each request callback of the view to log the request and then apply it to the list
 * at once. Tests can then compare what the view asked for with what the list and the rebuilt grid
 * hold. Tests drive the view with simulated presses, drags, clicks and keys, pumping the message
 * loop where work must settle. They read back tiles, cells, highlights, editor fields and
 * component bounds. A second fixture adds a helper that opens a tile's editor for the editor
 * tests.
 */
#include "snapshots/SnapshotView.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // One move request as the four arguments of onMoveRequested, comparable so EXPECT_EQ can check
    // a whole vector of moves.
    struct Move
    {
        int fromBank, fromSlot, toBank, toSlot;
        bool operator== (const Move& o) const
        {
            return fromBank == o.fromBank && fromSlot == o.fromSlot && toBank == o.toBank && toSlot == o.toSlot;
        }
    };

    // Lets gtest print a Move in failure messages as a tuple of its four fields.
    std::ostream& operator<< (std::ostream& s, const Move& m)
    {
        return s << "(" << m.fromBank << ", " << m.fromSlot << ", " << m.toBank << ", " << m.toSlot << ")";
    }

    // A 600 x 500 snapshot view in a headless window, driven by pointer events.
    struct SnapshotViewFixture : public ::testing::Test
    {
        // Declared first so it outlives view and window, which are built on it and destroyed
        // before it.
        SnapshotList list;
        std::unique_ptr<SnapshotView> view;
        std::unique_ptr<HeadlessWindow> window;
        // Every bank passed to onBankChange, in order; tests expect it to stay empty unless the
        // user picks a bank in the selector.
        std::vector<int> banksReported;
        // Each move request, logged before it is applied to the list.
        std::vector<Move> moves;

        // The editor's requests; the fixture makes them on the list, as the librarian does.
        struct Request
        {
            // Either "Save" or "Remove", set by the matching callback.
            juce::String action;
            int bank, slot;
            SnapshotRecord record;
        };
        // Save and Remove requests in the order the view sent them; drained by takeActions.
        std::vector<Request> requests;

        // Returns the queued requests and leaves the queue empty, so a second call with no new
        // clicks returns nothing.
        std::vector<Request> takeActions() { return std::exchange (requests, {}); }

        void SetUp() override
        {
            // Two records in bank 0 at slots 4 and 9, one in bank 3 at slot 0 and one in bank 11
            // at slot 35, so the first bank shown has two tiles and the last slot of the last bank
            // is in use.
            ASSERT_TRUE (list.load (R"([
                {"slot":4,"bankNumber":0,"name":"Verse","color":"529DEC"},
                {"slot":9,"bankNumber":0,"name":"Chorus","color":"F45C51"},
                {"slot":0,"bankNumber":3,"name":"Bridge","color":"03A598"},
                {"slot":35,"bankNumber":11,"name":"Outro","color":"C44795"}
            ])"));

            // Built on the loaded list, so its first tiles come from these records.
            view = std::make_unique<SnapshotView> (list);
            view->onBankChange = [this] (int bank) { banksReported.push_back (bank); };
            // Each request is logged and then applied to the list straight away, so tests see the
            // list's state right after the view asked.
            view->onMoveRequested = [this] (int a, int b, int c, int d)
            {
                moves.push_back ({ a, b, c, d });
                list.move (a, b, c, d);
            };
            view->onSaveRequested = [this] (const SnapshotRecord& r)
            {
                requests.push_back ({ "Save", r.bankNumber, r.slot, r });
                list.store (r);
            };
            view->onRemoveRequested = [this] (int bank, int slot)
            {
                // The Remove record carries only the position; its other two members are
                // value-initialised.
                requests.push_back ({ "Remove", bank, slot, { slot, bank, {}, {} } });
                list.remove (bank, slot);
            };
            // Every fixed bound expected in the tests below assumes this 600 x 500 size.
            view->setSize (600, 500);
            window = std::make_unique<HeadlessWindow> (*view);
            // Lets queued messages run so the view is laid out and settled before a test starts.
            MessagePump::runFor (20);
        }

        void TearDown() override
        {
            // The window was built on *view, so it goes first; the short pump gives messages
            // posted during teardown a chance to run before the next test.
            window.reset();
            view.reset();
            MessagePump::runFor (10);
        }

        // Window point at the middle of cell index, 0 to 35 counted row by row.
        juce::Point<int> cellCentre (int index) { return window->centreOf (view->getCell (index)); }

        // Press on the tile of `from`, drag in small steps through `path`, release at the last point.
        void drag (int from, std::initializer_list<juce::Point<int>> path)
        {
            auto* tile = view->findTile (from);
            ASSERT_NE (tile, nullptr);
            auto at = window->centreOf (*tile);
            window->press (at);
            juce::Point<int> last = at;
            for (auto target : path)
            {
                // Eight interpolated moves per leg so the view sees the pointer pass over each
                // cell instead of jumping. The step is multiplied before dividing, so a leg from
                // (100, 100) to (180, 140) passes (110, 105), (120, 110) and so on. Step 8 lands
                // exactly on (180, 140).
                for (int step = 1; step <= 8; ++step)
                    window->dragTo (last + (target - last) * step / 8);
                last = target;
            }
            // The release is at the final path point, which decides drops that depend on where the
            // pointer ended.
            window->release (last);
        }

        // Slots in the order getTiles returns them; the expected vectors below are written in
        // ascending slot order.
        std::vector<int> tileSlots() const
        {
            std::vector<int> slots;
            for (auto* tile : view->getTiles())
                slots.push_back (tile->getSlot());
            return slots;
        }
    };

    // Selector IDs are one-based while banks are zero-based, so bank 0 shows as ID 1, "Bank 1".
    // Cell labels are bank + 1 and two-digit slot + 1, so cell 35 of bank 0 reads "1-36".
    TEST_F (SnapshotViewFixture, StartsOnBankOneAndReportsNothing)
    {
        MessagePump::runFor (20);
        EXPECT_EQ (view->getBankList().getSelectedId(), 1);
        EXPECT_EQ (view->getBankList().getText(), "Bank 1");
        EXPECT_EQ (view->getBankList().getNumItems(), 12);
        EXPECT_EQ (view->getBankList().getItemText (11), "Bank 12");
        EXPECT_TRUE (banksReported.empty()) << "only a bank the user chooses is reported";
        EXPECT_EQ (tileSlots(), std::vector<int> ({ 4, 9 }));
        EXPECT_EQ (view->getCell (0).getLabel(), "1-01");
        EXPECT_EQ (view->getCell (35).getLabel(), "1-36");
    }

    // The controller's bank is shown, never reported back (a late report would
    // select an older bank on the controller).
    TEST_F (SnapshotViewFixture, SetBankShowsTheBankAndReportsNothing)
    {
        // Clears anything reported during setup, so only reports caused by setBank count.
        banksReported.clear();
        view->setBank (3);
        // Checked before any pump, so the rebuild must happen inside setBank; bank 3 holds only
        // slot 0.
        EXPECT_EQ (tileSlots(), std::vector<int> ({ 0 })) << "the tiles are rebuilt at once";
        MessagePump::runFor (20);
        EXPECT_TRUE (banksReported.empty());
        EXPECT_EQ (view->getBankList().getText(), "Bank 4");
        EXPECT_EQ (view->getCell (0).getLabel(), "4-01");

        // Banks outside 0 to 11 are ignored: the view stays on bank 3 and still reports nothing.
        for (auto bank : { -1, 12, 200 })
        {
            view->setBank (bank);
            MessagePump::runFor (10);
            EXPECT_EQ (view->getCurrentBank(), 3) << bank;
        }
        EXPECT_TRUE (banksReported.empty());
    }

    TEST_F (SnapshotViewFixture, ChoosingABankFromTheSelectorReportsIt)
    {
        banksReported.clear();
        // sendNotificationSync runs the selector's change handler before this call returns, so the
        // report is checked without pumping; ID 12 maps back to bank 11.
        view->getBankList().setSelectedId (12, juce::sendNotificationSync);
        EXPECT_EQ (banksReported, std::vector<int> ({ 11 }));
        ASSERT_EQ (view->getTiles().size(), 1);
        // Bank 11 holds only "Outro" at slot 35, labelled "12-36".
        EXPECT_EQ (view->getTiles()[0]->getPositionLabel(), "12-36");
        EXPECT_EQ (view->getTiles()[0]->getSnapshotName(), "Outro");
    }

    TEST_F (SnapshotViewFixture, LaysOutSelectorAndGrid)
    {
        // The selector ends 7 pixels from the right edge: 457 + 136 = 593 = 600 - 7.
        EXPECT_EQ (view->getBankList().getBounds(), juce::Rectangle<int> (457, 7, 136, 26));
        auto gridArea = view->getCell (0).getBounds();
        for (int i = 1; i < 36; ++i)
            gridArea = gridArea.getUnion (view->getCell (i).getBounds());
        // The 36 cells span the full width and 420 pixels from y 40, leaving 40 above for the
        // header and 40 below for the strip (40 + 420 + 40 = 500).
        EXPECT_EQ (gridArea, juce::Rectangle<int> (0, 40, 600, 420));
        // Cell 5 ends the first row and cell 6 opens the second, below it with a gap: six cells
        // per row.
        EXPECT_LT (view->getCell (5).getX(), 600);
        EXPECT_EQ (view->getCell (6).getY(), view->getCell (11).getY()) << "row by row";
        EXPECT_GT (view->getCell (6).getY(), view->getCell (5).getBottom());
        // A resting tile takes exactly its cell's bounds.
        EXPECT_EQ (view->findTile (4)->getBounds(), view->getCell (4).getBounds());
        // The editor, detail, is laid out over the whole view.
        EXPECT_EQ (view->detail.getBounds(), view->getLocalBounds());
        // Back up and Restore sit in the bottom strip, at or below y 460 where the grid ends.
        EXPECT_GE (view->getBackUpButton().getY(), 460);
        EXPECT_GE (view->getRestoreButton().getY(), 460);
    }

    // At any size the header keeps the selector at the top right, the grid
    // fills what lies between header and strip, and the strip's buttons and
    // notice sit side by side below the grid.
    TEST_F (SnapshotViewFixture, LayoutHoldsAtEverySize)
    {
        // Sizes both larger and smaller than the fixture's, so the layout rules are checked when
        // shrinking as well as growing.
        const juce::Point<int> sizes[] = { { 784, 418 }, { 600, 500 }, { 1200, 900 }, { 320, 240 } };
        // Shown once before the loop so the notice keeps its text through every resize and its
        // width can be checked in the strip.
        view->showNotice ("Notice");

        for (const auto size : sizes)
        {
            view->setSize (size.x, size.y);
            const auto where = juce::String (size.x) + " x " + juce::String (size.y);
            const auto area = view->getLocalBounds();

            const auto selector = view->getBankList().getBounds();
            EXPECT_EQ (selector.getRight(), size.x - 7) << where;
            EXPECT_EQ (selector.getY(), 7) << where;
            // The selector starts in the right quarter: at 320 wide it must start at x 240 or
            // later.
            EXPECT_GE (selector.getX(), size.x * 3 / 4) << where;
            EXPECT_GT (selector.getWidth(), 0) << where;

            juce::Rectangle<int> gridArea;
            // Each cell must be non-empty and leave a strict gap to its left and upper neighbours;
            // the union of all cells gives the grid's area.
            for (int i = 0; i < SnapshotView::numCells; ++i)
            {
                const auto cell = view->getCell (i).getBounds();
                EXPECT_FALSE (cell.isEmpty()) << where << " cell " << i;
                gridArea = i == 0 ? cell : gridArea.getUnion (cell);
                // i % 6 != 0 skips the first cell of each row, which has no left neighbour; i >= 6
                // skips the first row, which has none above.
                if (i % 6 != 0)
                {
                    EXPECT_LT (view->getCell (i - 1).getRight(), cell.getX()) << where << " cell " << i;
                }
                if (i >= 6)
                {
                    EXPECT_LT (view->getCell (i - 6).getBottom(), cell.getY()) << where << " cell " << i;
                }
            }
            // The grid always keeps 40 pixels at top and bottom: at 320 x 240 it is (0, 40, 320,
            // 160).
            EXPECT_EQ (gridArea, juce::Rectangle<int> (0, 40, size.x, size.y - 80)) << where;

            const auto backUp = view->getBackUpButton().getBounds();
            const auto restore = view->getRestoreButton().getBounds();
            const auto notice = view->getNotice().getBounds();
            // Back up, Restore and the notice each lie inside the view, below the grid, 24 pixels
            // tall.
            for (const auto& strip : { backUp, restore, notice })
            {
                EXPECT_TRUE (area.contains (strip)) << where;
                EXPECT_GE (strip.getY(), gridArea.getBottom()) << where;
                EXPECT_EQ (strip.getHeight(), 24) << where;
            }
            // Left to right with gaps: Back up, then Restore, then the notice.
            EXPECT_LT (backUp.getRight(), restore.getX()) << where;
            EXPECT_LT (restore.getRight(), notice.getX()) << where;
            EXPECT_GT (notice.getWidth(), 0) << where;

            // Showing the editor after each resize checks that it follows the new bounds; close
            // hides it again before the next size.
            view->detail.setVisible (true);
            EXPECT_EQ (view->detail.getBounds(), area) << where << ": the editor covers the view";
            view->detail.close();
        }
    }

    // The header's shown buttons and the name of what is shown sit side by
    // side left of the bank selector, for either source and at every size;
    // while a file is shown, "Compare with controller", then Undo and Redo,
    // take Back up's and Restore's place.
    TEST_F (SnapshotViewFixture, HeaderAndStripHoldForEitherSource)
    {
        // Each source pairs the call that shows it with the expected source text and whether it is
        // a file, which decides the visible buttons.
        struct Source { const char* name; std::function<void (SnapshotView&)> show; const char* text; bool isFile; };
        const Source sources[] = {
            { "controller", [] (SnapshotView& v) { v.showControllerSource(); }, "Controller", false },
            { "file", [] (SnapshotView& v) { v.showFileSource ("Snapshots 2026-12-15.qsn", true); }, "File: Snapshots 2026-12-15.qsn", true },
        };
        const juce::Point<int> sizes[] = { { 784, 418 }, { 600, 500 }, { 1200, 900 }, { 320, 240 } };
        view->showNotice ("Notice");

        for (const auto& source : sources)
        {
            // Each source is shown once and then held through all four sizes.
            source.show (*view);
            for (const auto size : sizes)
            {
                view->setSize (size.x, size.y);
                const auto where = juce::String (source.name) + " at " + juce::String (size.x) + " x " + juce::String (size.y);
                EXPECT_EQ (view->getSourceText(), source.text) << where;

                // Header buttons expected left to right: Open backup always, then Save backup and
                // the controller button only for a file.
                std::vector<juce::Component*> header { &view->getOpenBackupButton() };
                if (source.isFile)
                    header.insert (header.end(), { &view->getSaveBackupButton(), &view->getControllerButton() });
                EXPECT_EQ (view->getSaveBackupButton().isVisible(), source.isFile) << where;
                EXPECT_EQ (view->getControllerButton().isVisible(), source.isFile) << where;

                // right starts at 0, so the first part must start at x 1 or later, and each later
                // part strictly after the previous right edge.
                int right = 0;
                for (auto* part : header)
                {
                    const auto bounds = part->getBounds();
                    EXPECT_EQ (bounds.getY(), 8) << where << " " << part->getName();
                    EXPECT_EQ (bounds.getHeight(), 24) << where << " " << part->getName();
                    EXPECT_GT (bounds.getX(), right) << where << " " << part->getName();
                    EXPECT_GT (bounds.getWidth(), 0) << where << " " << part->getName();
                    right = bounds.getRight();
                }
                // The source label follows the last header button and must end at or before the
                // selector's left edge.
                const auto label = view->getSourceLabel().getBounds();
                EXPECT_GT (label.getX(), right) << where;
                EXPECT_LE (label.getRight(), view->getBankList().getX()) << where;
                EXPECT_EQ (label.getY(), 8) << where;

                const auto undo = view->getUndoButtons().getBounds();
                const auto notice = view->getNotice().getBounds();
                EXPECT_EQ (view->getBackUpButton().isVisible(), ! source.isFile) << where;
                EXPECT_EQ (view->getRestoreButton().isVisible(), ! source.isFile) << where;
                EXPECT_EQ (view->getCompareButton().isVisible(), source.isFile) << where;
                // For a file, Compare takes Back up's place at x 8 and the undo buttons follow it;
                // for the controller they follow Restore.
                if (source.isFile)
                {
                    EXPECT_EQ (view->getCompareButton().getX(), 8) << where << ": no gap where Back up was";
                    EXPECT_LT (view->getCompareButton().getRight(), undo.getX()) << where;
                }
                else
                {
                    EXPECT_LT (view->getRestoreButton().getRight(), undo.getX()) << where;
                }
                EXPECT_LT (undo.getRight(), notice.getX()) << where;
                EXPECT_GT (notice.getWidth(), 0) << where;
            }
        }
    }

    // Colour text is hex: each expected value keeps the six digits as given under the same leading
    // byte. Lower case matches upper case, and empty text yields a separate fallback value instead
    // of failing.
    TEST (SnapshotTile, ColourNameAndPosition)
    {
        struct Case { const char* text; juce::uint32 argb; };
        const Case cases[] = {
            { "529DEC", 0x77529DEC }, { "FFFFFF", 0x77FFFFFF }, { "", 0xFF808080 }, { "c44795", 0x77C44795 },
        };
        for (const auto& c : cases)
            EXPECT_EQ (Snapshot::tileColour (c.text).getARGB(), c.argb) << c.text;

        // Arguments are bank, slot, name, colour text and bounds: bank 2, slot 6 label as "3-07".
        // The component name is "Snapshot" whatever the snapshot is called.
        Snapshot tile (2, 6, "Verse", "529DEC", { 10, 20, 90, 50 });
        EXPECT_EQ (tile.getName(), "Snapshot");
        EXPECT_EQ (tile.getBank(), 2);
        EXPECT_EQ (tile.getSlot(), 6);
        EXPECT_EQ (tile.getPositionLabel(), "3-07");
        EXPECT_EQ (tile.getBounds(), juce::Rectangle<int> (10, 20, 90, 50));
    }

    TEST (SnapshotTile, HoverAndHighlightChangeTheFill)
    {
        Snapshot tile (0, 0, {}, "F45C51", { 0, 0, 90, 50 });
        // Paints the tile into a fresh transparent image and samples one body pixel, so fills can
        // be compared without a window.
        const auto fillAt = [&tile]
        {
            juce::Image image (juce::Image::ARGB, 90, 50, true);
            juce::Graphics g (image);
            tile.paint (g);
            return image.getPixelAt (45, 40);   // below the text, inside the rounded body
        };

        const auto plain = fillAt();
        tile.setHighlighted (true);
        const auto highlighted = fillAt();
        tile.setHighlighted (false);
        // Clearing the highlight restores the exact plain fill.
        EXPECT_EQ (fillAt(), plain);
        // A highlight darkens the fill.
        EXPECT_LT (highlighted.getBrightness(), plain.getBrightness());

        // The tile sits in a 200 x 100 panel inside a window so pointer moves set its hover state;
        // (45, 25) lies inside its 90 x 50 bounds, (150, 80) outside.
        juce::Component panel;
        panel.setSize (200, 100);
        panel.addAndMakeVisible (tile);
        HeadlessWindow window (panel);
        window.moveTo ({ 45, 25 });
        EXPECT_TRUE (tile.isHovered());
        EXPECT_GT (fillAt().getBrightness(), plain.getBrightness());
        window.moveTo ({ 150, 80 });
        EXPECT_FALSE (tile.isHovered());
    }

    TEST_F (SnapshotViewFixture, OnlyShownRecordsInRangeGetTiles)
    {
        // Each case loads a list and shows a bank, expecting tiles only for records of that bank
        // with slot 0 to 35 and bank 0 to 11.
        struct Case { const char* json; int bank; std::vector<int> slots; };
        // Slot 36 is one past the last cell and bank 12 one past the last bank; two records at
        // bank 5, slot 7 give a single tile.
        const Case cases[] = {
            { R"([{"slot":2,"bankNumber":1}])", 0, {} },                           // another bank
            { R"([{"slot":2,"bankNumber":0},{"slot":36,"bankNumber":0}])", 0, { 2 } },
            { R"([{"slot":-1,"bankNumber":0},{"slot":1000,"bankNumber":0}])", 0, {} },
            { R"([{"slot":3,"bankNumber":12},{"slot":3,"bankNumber":-1}])", 11, {} },
            { R"([{"slot":7,"bankNumber":5},{"slot":7,"bankNumber":5,"name":"Later"}])", 5, { 7 } },
        };

        for (const auto& c : cases)
        {
            ASSERT_TRUE (list.load (c.json));
            // refresh follows setBank so the tiles reflect the newly loaded list whichever bank
            // was shown before.
            view->setBank (c.bank);
            view->refresh();
            EXPECT_EQ (tileSlots(), c.slots) << c.json;
        }

        // A removed record loses its tile; its cell stays.
        ASSERT_TRUE (list.load (R"([{"slot":2,"bankNumber":0}])"));
        // Removed straight from the list, without the view's callback; the view is on bank 5 after
        // the last case, so setBank (0) changes bank and rebuilds.
        ASSERT_TRUE (list.remove (0, 2));
        view->setBank (0);
        EXPECT_TRUE (tileSlots().empty());
        EXPECT_EQ (view->getCell (2).getLabel(), "1-03");
    }

    // Onto an empty cell the tile moves; onto another tile the two swap.
    TEST_F (SnapshotViewFixture, DragMovesOrSwaps)
    {
        struct Case
        {
            const char* what;
            int chorusSlot;     // where "Chorus" starts; "Verse" is on 4
            int target;
            // Slot to name, compared against both the list and the grid.
            std::map<int, juce::String> after;
        };
        // Verse at 4 goes onto 9. With Chorus at 20, cell 9 is empty and Verse just moves. With
        // Chorus at 9, the two trade slots, so Chorus lands on 4.
        const Case cases[] = {
            { "onto an empty cell", 20, 9, { { 9, "Verse" }, { 20, "Chorus" } } },
            { "onto a tile", 9, 9, { { 4, "Chorus" }, { 9, "Verse" } } },
        };

        for (const auto& c : cases)
        {
            // Each case gets a fresh list with Chorus's slot spliced into the JSON; refresh then
            // rebuilds the tiles.
            ASSERT_TRUE (list.load (R"([{"slot":4,"bankNumber":0,"name":"Verse","color":"529DEC"},
                                        {"slot":)" + juce::String (c.chorusSlot) + R"(,"bankNumber":0,"name":"Chorus","color":"F45C51"}])"));
            view->refresh();
            moves.clear();

            drag (4, { cellCentre (c.target) });
            // A swap is still one request; list.move carries out the exchange.
            EXPECT_EQ (moves, std::vector<Move> ({ { 0, 4, 0, c.target } })) << c.what;

            // Mapping slot to name for both the list and the tiles checks that they agree with
            // each other and with the expected layout. Each tile must also sit exactly on its cell
            // after the drop.
            std::map<int, juce::String> inList, onGrid;
            for (const auto& record : list.getRecords())
                inList[record.slot] = record.name;
            for (auto* tile : view->getTiles())
            {
                onGrid[tile->getSlot()] = tile->getSnapshotName();
                EXPECT_EQ (tile->getBounds(), view->getCell (tile->getSlot()).getBounds()) << c.what;
            }
            EXPECT_EQ (inList, c.after) << c.what;
            EXPECT_EQ (onGrid, c.after) << c.what;
            EXPECT_FALSE (view->getCell (c.target).isHighlighted()) << c.what << ": the rebuild clears the drop highlight";
            // A drag that moved something must not open the editor on release.
            EXPECT_FALSE (view->detail.isVisible()) << c.what;
        }
    }

    // A removed place holds nothing: a tile moved into it opens its editor and
    // a tile dropped onto it swaps with it, as on the controller.
    TEST_F (SnapshotViewFixture, ARemovedPlaceTakesATileLikeAnyEmptyCell)
    {
        // Verse at 4 is removed through its editor, leaving 4 empty; Chorus is then dragged from 9
        // into it.
        ASSERT_TRUE (list.load (R"([{"slot":4,"bankNumber":0,"name":"Verse"},{"slot":9,"bankNumber":0,"name":"Chorus"},
                                    {"slot":12,"bankNumber":0,"name":"Bridge"}])"));
        view->refresh();

        window->click (*view->findTile (4));
        ASSERT_TRUE (view->detail.isVisible());
        window->click (view->detail.getRemoveButton());
        drag (9, { cellCentre (4) });

        window->click (*view->findTile (4));
        ASSERT_TRUE (view->detail.isVisible()) << "the moved tile opens its editor";
        EXPECT_EQ (view->detail.getNameInput().getText(), "Chorus");
        window->click (view->detail.getCancelButton());

        // Bridge dropped onto 4, now held by Chorus, swaps them: Bridge to 4, Chorus to 12,
        // leaving two records and no Verse in the JSON.
        drag (12, { cellCentre (4) });
        EXPECT_EQ (moves, std::vector<Move> ({ { 0, 9, 0, 4 }, { 0, 12, 0, 4 } }));
        EXPECT_EQ (list.getRecords().size(), 2);
        EXPECT_EQ (list.find (0, 4).name, "Bridge");
        EXPECT_EQ (list.find (0, 12).name, "Chorus");
        EXPECT_EQ (list.toJsonArray().indexOf ("Verse"), -1);
    }

    TEST_F (SnapshotViewFixture, HighlightFollowsTheDraggedTile)
    {
        // The button stays down across both legs so the drop target is read mid-drag.
        auto* tile = view->findTile (4);
        window->press (window->centreOf (*tile));
        for (int step = 1; step <= 8; ++step)
            window->dragTo (window->centreOf (view->getCell (4)) + (cellCentre (15) - cellCentre (4)) * step / 8);
        EXPECT_EQ (view->getDropTarget(), 15);
        EXPECT_TRUE (view->getCell (15).isHighlighted());

        for (int step = 1; step <= 8; ++step)
            window->dragTo (cellCentre (15) + (cellCentre (9) - cellCentre (15)) * step / 8);
        EXPECT_EQ (view->getDropTarget(), 9);
        EXPECT_FALSE (view->getCell (15).isHighlighted());
        EXPECT_TRUE (view->findTile (9)->isHighlighted()) << "an occupied target highlights its tile";
        EXPECT_FALSE (view->getCell (9).isHighlighted());
        // Releasing on 9 completes the drop, swapping Verse and Chorus through the fixture's
        // callback.
        window->release (cellCentre (9));
    }

    TEST_F (SnapshotViewFixture, ReleaseOutsideEveryCellDropsOnTheLastCellPassed)
    {
        // Down to cell 34 in the bottom row, then out below the grid.
        drag (4, { cellCentre (34), { cellCentre (34).x, 495 } });
        // The release at y 495 lies below the grid, which ends at 460, so the drop goes to cell
        // 34, the last cell crossed.
        EXPECT_EQ (moves, std::vector<Move> ({ { 0, 4, 0, 34 } }));
        EXPECT_EQ (list.find (0, 34).name, "Verse");
        EXPECT_EQ (view->findTile (34)->getBounds(), view->getCell (34).getBounds());

        // Out of the grid without passing another cell: a click on its own cell.
        moves.clear();
        // Starting on 34 and leaving straight down crosses no other cell, so the gesture counts as
        // a click: no move, and the editor opens on slot 34, "1-35".
        drag (34, { { cellCentre (34).x, 495 } });
        EXPECT_TRUE (moves.empty());
        EXPECT_TRUE (view->detail.isVisible());
        EXPECT_EQ (view->detail.getProgramInfo().getText(), "1-35");
        EXPECT_EQ (view->findTile (34)->getBounds(), view->getCell (34).getBounds()) << "back on its cell";
    }

    TEST_F (SnapshotViewFixture, ClickOpensTheEditorAlsoAfterADrag)
    {
        window->click (*view->findTile (9));
        ASSERT_TRUE (view->detail.isVisible());
        EXPECT_EQ (view->detail.getNameInput().getText(), "Chorus");
        EXPECT_EQ (view->detail.getProgramInfo().getText(), "1-10");
        EXPECT_TRUE (moves.empty());
        window->click (view->detail.getCancelButton());
        EXPECT_FALSE (view->detail.isVisible());

        // A real move from 4 to 20 in between; the next click on 9 must still open the editor, so
        // the drag leaves nothing behind that swallows a click.
        drag (4, { cellCentre (20) });
        ASSERT_EQ (moves.size(), 1u);
        window->click (*view->findTile (9));
        ASSERT_TRUE (view->detail.isVisible());
        EXPECT_EQ (view->detail.getNameInput().getText(), "Chorus");
        EXPECT_EQ (moves.size(), 1u) << "a click sends nothing";
    }

    TEST_F (SnapshotViewFixture, ANewListOrBankClosesTheEditorWithoutSaving)
    {
        // Route 0 replaces the list and refreshes; route 1 calls setBank with the bank already
        // shown. Either must close a half-edited editor without saving.
        for (int route = 0; route < 2; ++route)
        {
            window->click (*view->findTile (4));
            ASSERT_TRUE (view->detail.isEditing());
            // The typed text is in place, unsaved, when the close happens.
            view->detail.getNameInput().setText ("Half typed", juce::sendNotificationSync);

            if (route == 0)
            {
                ASSERT_TRUE (list.load (R"([{"slot":4,"bankNumber":0,"name":"Verse","color":"529DEC"}])"));
                view->refresh();
            }
            else
            {
                view->setBank (0);
            }

            EXPECT_FALSE (view->detail.isVisible()) << route;
            EXPECT_FALSE (view->detail.isEditing()) << route;
            window->click (view->detail.getSaveButton());   // hidden: the click lands on the grid
            // The stored name and the empty queue show that neither the close nor the stray click
            // saved anything.
            EXPECT_EQ (list.find (0, 4).name, "Verse") << route;
            EXPECT_TRUE (takeActions().empty()) << route;
        }
    }

    TEST_F (SnapshotViewFixture, ATileWithoutARecordDoesNothing)
    {
        // A new list replaced the records without the view being rebuilt: the
        // tile of slot 4 has no record any more. Dropping it onto 9 must not
        // move or swap "Only".
        ASSERT_TRUE (list.load (R"([{"slot":9,"bankNumber":0,"name":"Only"}])"));
        // load without refresh leaves a stale tile on slot 4. Its drop finds no record, so no move
        // is sent. The view rebuilds from the list, leaving a tile only on 9.
        drag (4, { cellCentre (9) });
        EXPECT_TRUE (moves.empty());
        ASSERT_EQ (list.getRecords().size(), 1);
        EXPECT_EQ (list.find (0, 9).name, "Only");
        EXPECT_EQ (tileSlots(), std::vector<int> ({ 9 })) << "the view is rebuilt from the list";

        // The list lost its records: a click opens nothing.
        list.clear();
        // The tile on 9 is stale after clear; clicking it opens nothing and rebuilds the grid
        // empty.
        window->click (*view->findTile (9));
        EXPECT_FALSE (view->detail.isVisible());
        EXPECT_TRUE (tileSlots().empty());
    }

    TEST_F (SnapshotViewFixture, AFailedLoadKeepsTilesBackedByRecords)
    {
        // Truncated JSON makes load return false; the old records must stay, so Verse still saves
        // as itself.
        EXPECT_FALSE (list.load ("[{\"slot\":"));
        window->click (*view->findTile (4));
        ASSERT_TRUE (view->detail.isVisible());
        window->click (view->detail.getSaveButton());
        const auto actions = takeActions();
        ASSERT_EQ (actions.size(), 1u);
        EXPECT_EQ (actions[0].record.name, "Verse");
        EXPECT_EQ (list.find (0, 4).name, "Verse");
    }

    //==============================================================================
    struct SnapshotEditorFixture : public SnapshotViewFixture
    {
        // Clicks the tile on slot and checks that the editor shows; a fatal gtest assertion here
        // ends only this helper, not the calling test.
        void open (int slot)
        {
            auto* tile = view->findTile (slot);
            ASSERT_NE (tile, nullptr);
            window->click (*tile);
            ASSERT_TRUE (view->detail.isVisible());
        }
    };

    TEST_F (SnapshotEditorFixture, SaveWithoutChangesKeepsTheRecord)
    {
        open (4);
        // Saving unchanged sends one Save with the record as stored and closes the editor.
        window->click (view->detail.getSaveButton());
        EXPECT_FALSE (view->detail.isVisible());
        const auto actions = takeActions();
        ASSERT_EQ (actions.size(), 1u);
        EXPECT_EQ (actions[0].action, "Save");
        EXPECT_EQ (actions[0].bank, 0);
        EXPECT_EQ (actions[0].slot, 4);
        EXPECT_EQ (actions[0].record.name, "Verse");
        EXPECT_EQ (actions[0].record.color, "529DEC");
        EXPECT_EQ (list.find (0, 4).name, "Verse");
    }

    TEST_F (SnapshotEditorFixture, TypedNameIsSavedWithoutReturn)
    {
        open (4);
        window->click (view->detail.getNameInput());
        ASSERT_NE (view->detail.getNameInput().getCurrentTextEditor(), nullptr);
        // Command-A selects the existing name so typing replaces it; the Save click alone commits
        // the name, with no Return.
        window->pressKey (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
        window->typeText ("Intro");
        window->click (view->detail.getSaveButton());
        EXPECT_EQ (list.find (0, 4).name, "Intro");
        EXPECT_EQ (view->findTile (4)->getSnapshotName(), "Intro") << "the grid shows the saved name";
        EXPECT_EQ (takeActions().at (0).record.name, "Intro");
    }

    TEST_F (SnapshotEditorFixture, EscapeThenSaveKeepsTheOldName)
    {
        open (4);
        window->click (view->detail.getNameInput());
        window->pressKey (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
        window->typeText ("Discarded");
        // Escape abandons the typing; the pump lets the editor finish before the text is read back
        // as the old name.
        window->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        MessagePump::runFor (20);
        EXPECT_FALSE (view->detail.getNameInput().isBeingEdited());
        EXPECT_EQ (view->detail.getNameInput().getText(), "Verse");
        window->click (view->detail.getSaveButton());
        EXPECT_EQ (list.find (0, 4).name, "Verse");
        EXPECT_EQ (takeActions().at (0).record.name, "Verse");
    }

    TEST_F (SnapshotEditorFixture, ColourPickedThenCancelChangesNothing)
    {
        open (4);
        // Picking a swatch changes only the editor's copy; Cancel must leave the list's colour and
        // the request queue untouched.
        window->click (view->detail.getColourPicker().getSwatch (4));   // Green
        EXPECT_EQ (view->detail.getEdited().color, "03A598");
        window->click (view->detail.getCancelButton());
        EXPECT_FALSE (view->detail.isVisible());
        EXPECT_EQ (list.find (0, 4).color, "529DEC");
        EXPECT_TRUE (takeActions().empty());

        // Reopening starts from the stored colour, with its swatch toggled on and the earlier pick
        // off.
        open (4);
        EXPECT_EQ (view->detail.getColourPicker().getSelectedColour(), "529DEC");
        EXPECT_TRUE (view->detail.getColourPicker().getSwatch (3).getToggleState());   // Blue
        EXPECT_FALSE (view->detail.getColourPicker().getSwatch (4).getToggleState());

        window->click (view->detail.getColourPicker().getSwatch (1));   // Red, saved this time
        window->click (view->detail.getSaveButton());
        EXPECT_EQ (list.find (0, 4).color, "F45C51");
        // After saving, the tile shows the colour tileColour gives for the new text.
        EXPECT_EQ (view->findTile (4)->getColour(), Snapshot::tileColour ("F45C51"));
    }

    TEST_F (SnapshotEditorFixture, RemoveClearsTheRecordAndItsTile)
    {
        open (9);
        window->click (view->detail.getRemoveButton());
        // findInList gives null once the record is gone, and the list drops from four records to
        // three.
        EXPECT_EQ (list.findInList (0, 9), nullptr);
        EXPECT_EQ (list.getRecords().size(), 3) << "the record leaves the list";
        EXPECT_EQ (view->findTile (9), nullptr);
        // The cell keeps its label after its tile is removed.
        EXPECT_EQ (view->getCell (9).getLabel(), "1-10");
        const auto actions = takeActions();
        ASSERT_EQ (actions.size(), 1u);
        EXPECT_EQ (actions[0].action, "Remove");
        EXPECT_EQ (actions[0].bank, 0);
        EXPECT_EQ (actions[0].slot, 9);
    }

    TEST_F (SnapshotEditorFixture, SaveAndRemoveBeforeDeliveryAreBothKept)
    {
        // Two requests are queued before any are taken; takeActions returns both in order and
        // empties the queue.
        open (4);
        window->click (view->detail.getSaveButton());
        open (9);
        window->click (view->detail.getRemoveButton());
        const auto actions = takeActions();
        ASSERT_EQ (actions.size(), 2u);
        EXPECT_EQ (actions[0].action, "Save");
        EXPECT_EQ (actions[0].slot, 4);
        EXPECT_EQ (actions[1].action, "Remove");
        EXPECT_EQ (actions[1].slot, 9);
        EXPECT_TRUE (takeActions().empty());
    }

    TEST_F (SnapshotEditorFixture, ProgramInfoShowsBankAndSlotOneBased)
    {
        // Bank 11, slot 35 is the last slot of the last bank; the info reads one-based "12-36" and
        // cannot be edited.
        view->setBank (11);
        open (35);
        EXPECT_EQ (view->detail.getProgramInfo().getText(), "12-36");
        EXPECT_FALSE (view->detail.getProgramInfo().isEditable());
    }

    TEST_F (SnapshotEditorFixture, LaysOutFieldsAndButtons)
    {
        auto& d = view->detail;
        // In the 600 x 500 view the three fields stack at x 8 in 55-pixel rows from y 8 (8, 63,
        // 118). The buttons share the bottom row at y 468, 24 high: Remove at the left, then
        // Cancel and Save at the right, with Save ending at 592.
        EXPECT_EQ (d.getProgramInfo().getBounds(), juce::Rectangle<int> (8, 8, 184, 55));
        EXPECT_EQ (d.getNameInput().getBounds(), juce::Rectangle<int> (8, 63, 184, 55));
        EXPECT_EQ (d.getColourPicker().getBounds(), juce::Rectangle<int> (8, 118, 184, 55));
        EXPECT_EQ (d.getSaveButton().getBounds(), juce::Rectangle<int> (488, 468, 104, 24));
        EXPECT_EQ (d.getCancelButton().getBounds(), juce::Rectangle<int> (368, 468, 104, 24));
        EXPECT_EQ (d.getRemoveButton().getBounds(), juce::Rectangle<int> (8, 468, 104, 24));
    }
}
