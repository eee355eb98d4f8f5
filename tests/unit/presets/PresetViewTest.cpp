/*
 * Tests PresetView, the page-by-page grid of preset controls, by loading JSON documents into a
 * PresetEditHistory and checking pages, tiles, layout, the tile editor and undo and redo.
 * ViewFixture owns the history, gives the view the history's control list, and sizes the view to
 * 800x540; load parses a document, hands it to the history and calls refresh. ClickFixture also
 * makes the view follow the history, loads four controls on page 1 and wraps the view in a
 * HeadlessWindow, so clicks, drags, hover and keys arrive as real mouse and key events. Tiles are
 * found by control name, so names in each loaded document must be unique.
 */
#include "device/SafeJson.h"
#include "presets/PresetEditHistory.h"
#include "presets/PresetView.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
    // Builds one control record as JSON text. Name, colour and type are pasted in without
    // escaping, so they must not hold quotes or backslashes. For example, controlJson (40, 1,
    // "Forty", "FFFFFF") gives {"id":40,"pageId":1,"name":"Forty","color":"FFFFFF","type":"Knob"}.
    juce::String controlJson (int id, int pageId, const juce::String& name, const juce::String& colour, const juce::String& type = "Knob")
    {
        return "{\"id\":" + juce::String (id) + ",\"pageId\":" + juce::String (pageId) + ",\"name\":\"" + name
             + "\",\"color\":\"" + colour + "\",\"type\":\"" + type + "\"}";
    }

    // The array keeps the order of the given records, and several tests rely on that order for the
    // order of tiles.
    juce::String documentOf (const juce::StringArray& controls)
    {
        return "{\"name\":\"Test\",\"controls\":[" + controls.joinIntoString (",") + "]}";
    }

    struct ViewFixture : public ::testing::Test
    {
        // Declared before list and view. Members are built in declaration order and destroyed in
        // reverse, so the history exists before the view takes its list and is destroyed after the
        // view.
        PresetEditHistory history;   // the list's writer, as in the app; outlives the view
        // The view only reads through this reference. Every change goes through the history.
        const ControlList& list = history.getControls();
        PresetView view { list };

        void SetUp() override
        {
            view.setSize (800, 540);
            MessagePump::runFor (20);   // the page list's first notice
        }

        void load (const juce::String& document)
        {
            juce::var parsed;
            // ASSERT_TRUE in a void helper returns only from the helper. If parsing fails, the
            // test itself carries on with the list as it was.
            ASSERT_TRUE (SafeJson::parse (document, parsed).wasOk()) << document;
            // The raw text is passed along with the parsed value. The last test shows that the
            // history treats a second arrival of the same text differently from another document.
            history.documentLoaded (parsed, document);
            // ViewFixture never calls follow, so the tiles are rebuilt only by this explicit
            // refresh.
            view.refresh();
        }

        void selectPage (int page)
        {
            // Pages are 0-based in the view, but combo-box ids start at 1, so page 11 is id 12.
            // With a synchronous notification, the page switch is done before this returns.
            view.getPageList().setSelectedId (page + 1, juce::sendNotificationSync);
        }

        juce::StringArray tileNames()
        {
            juce::StringArray names;
            // Names come in the view's tile order. Tests compare the joined string, so order
            // matters.
            for (int i = 0; i < view.getNumTiles(); ++i)
                names.add (view.getTile (i)->getControlName());
            return names;
        }

        // Returns the first tile on the current page with that name, or nullptr if there is none.
        Control* tileNamed (const juce::String& name)
        {
            for (int i = 0; i < view.getNumTiles(); ++i)
                if (view.getTile (i)->getControlName() == name)
                    return view.getTile (i);
            return nullptr;
        }
    };

    // With no document there are 12 pages, page 1 is selected, and there are 36 cells labelled
    // page, dash, two-digit cell number. There are no tiles and the editor is hidden. Only Load is
    // enabled.
    TEST_F (ViewFixture, EmptyBeforeAnyPreset)
    {
        EXPECT_EQ (view.getCurrentPage(), 0);
        EXPECT_EQ (view.getPageList().getNumItems(), 12);
        EXPECT_EQ (view.getPageList().getItemText (11), "Page 12");
        EXPECT_EQ (view.getPageList().getSelectedId(), 1);
        // "%02d" pads the cell number, so i = 0 gives "1-01" and i = 35 gives "1-36".
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ (view.getSlot (i).getLabel(), juce::String::formatted ("1-%02d", i + 1));
        EXPECT_EQ (view.getNumTiles(), 0);
        EXPECT_FALSE (view.getControlDetail().isVisible());
        EXPECT_EQ (view.loadButton.getButtonText(), "Load preset");
        EXPECT_TRUE (view.loadButton.isEnabled());
        EXPECT_FALSE (view.sendButton.isEnabled()) << "nothing to send";
        EXPECT_FALSE (view.saveAsButton.isEnabled()) << "nothing to save";
    }

    TEST_F (ViewFixture, PagesShowTheirOwnCaptionsAndTiles)
    {
        // pageId is 1-based. Id 40 is expected on cell index 3 (1-04), the same cell that (40 - 1)
        // mod 36 gives.
        load (documentOf ({ controlJson (1, 1, "P1", "F45C51"), controlJson (36, 12, "P12 last", "529DEC"),
                            controlJson (1, 12, "P12 first", "03A598"), controlJson (40, 1, "Forty", "FFFFFF") }));

        int reported = -1;
        // Set after load, so it reports only the two selectPage calls below.
        view.onPageChange = [&] (int page) { reported = page; };

        selectPage (11);
        EXPECT_EQ (view.getCurrentPage(), 11);
        EXPECT_EQ (reported, 11);
        EXPECT_EQ (view.getSlot (0).getLabel(), "12-01");
        EXPECT_EQ (view.getSlot (35).getLabel(), "12-36");
        // Tiles follow document order, not id order: "P12 last" (id 36) comes before "P12 first"
        // (id 1).
        EXPECT_EQ (tileNames().joinIntoString (","), "P12 last,P12 first");

        selectPage (0);
        EXPECT_EQ (tileNames().joinIntoString (","), "P1,Forty");
        auto* forty = tileNamed ("Forty");
        ASSERT_NE (forty, nullptr);
        EXPECT_EQ (view.getSlot (3).getLabel(), "1-04");
        EXPECT_EQ (forty->getBounds(), view.getSlot (3).getBounds()) << "id 40 lies on cell 1-04";
        EXPECT_EQ (forty->getPage(), 0);
        EXPECT_EQ (forty->getSlotIndex(), 3);
        // getName is the component's own name and differs from getControlName, the record's name.
        EXPECT_EQ (forty->getName(), "Control");
        EXPECT_EQ (tileNamed ("P12 first") , nullptr);
    }

    TEST_F (ViewFixture, RecordsOutsideTheGridNeverGetATile)
    {
        // Ids of 0 or below and pages outside 1..12 are all out of the grid. Only id 2 on page 1
        // is valid.
        load (documentOf ({ controlJson (0, 1, "id 0", "FFFFFF"), controlJson (-5, 1, "negative id", "FFFFFF"),
                            controlJson (1, 0, "page 0", "FFFFFF"), controlJson (1, 13, "page 13", "FFFFFF"),
                            controlJson (1, -1, "page -1", "FFFFFF"), controlJson (2, 1, "shown", "FFFFFF") }));

        // Visits every page, so a stray tile cannot hide on a page that is never shown.
        for (int page = 0; page < 12; ++page)
        {
            selectPage (page);
            for (int i = 0; i < view.getNumTiles(); ++i)
                EXPECT_EQ (view.getTile (i)->getControlName(), "shown") << page;
        }
        selectPage (0);
        EXPECT_EQ (tileNames().joinIntoString (","), "shown");
    }

    TEST_F (ViewFixture, TileColourIsTheControlsAtAlpha77OrGrey)
    {
        struct Case { const char* text; juce::uint32 argb; };
        // Six hex digits become that colour with alpha 0x77. Empty text gives opaque grey
        // 0xFF808080, with no alpha applied.
        const Case cases[] = { { "F45C51", 0x77F45C51 }, { "529DEC", 0x77529DEC }, { "", 0xFF808080 } };
        for (const auto& c : cases)
            EXPECT_EQ (Control::tileColour (c.text).getARGB(), c.argb) << c.text;

        // Drawn: the middle of the body over the dark background.
        load (documentOf ({ controlJson (1, 1, "", ""), controlJson (2, 1, "", "F45C51") }));
        // Tiles are in document order: index 0 is the grey one and index 1 the red one.
        auto* grey = view.getTile (0);
        auto* red = view.getTile (1);
        const auto background = juce::Colour (0xFF323E44);

        const auto greyImage = grey->createComponentSnapshot (grey->getLocalBounds(), true, 1.0f);
        // The sample point is the middle column, 12 px above the bottom edge. Grey is opaque, so
        // the pixel must equal it exactly.
        EXPECT_EQ (greyImage.getPixelAt (grey->getWidth() / 2, grey->getHeight() - 12).getARGB(), 0xFF808080u);

        const auto redImage = red->createComponentSnapshot (red->getLocalBounds(), true, 1.0f);
        // The translucent red is composed over the background. Each channel is then allowed ±2 for
        // rounding in drawing.
        const auto expected = background.overlaidWith (juce::Colour (0x77F45C51));
        const auto drawn = redImage.getPixelAt (red->getWidth() / 2, red->getHeight() - 12);
        EXPECT_NEAR (drawn.getRed(), expected.getRed(), 2);
        EXPECT_NEAR (drawn.getGreen(), expected.getGreen(), 2);
        EXPECT_NEAR (drawn.getBlue(), expected.getBlue(), 2);
    }

    TEST_F (ViewFixture, LayoutAt800By540)
    {
        // A 40-px header strip holds the page list at the right.
        EXPECT_EQ (view.getPageList().getBounds(), juce::Rectangle<int> (607, 7, 186, 26));
        // Footer buttons run right to left as Load, Send, Save as, with 16-px gaps: 538 + 134 =
        // 672 and 688 - 672 = 16; 388 + 134 = 522 and 538 - 522 = 16.
        EXPECT_EQ (view.loadButton.getBounds(), juce::Rectangle<int> (688, 508, 104, 24));
        EXPECT_EQ (view.sendButton.getBounds(), juce::Rectangle<int> (538, 508, 134, 24));
        EXPECT_EQ (view.saveAsButton.getBounds(), juce::Rectangle<int> (388, 508, 134, 24));
        // The editor's bounds cover the whole view even while it is hidden.
        EXPECT_EQ (view.getControlDetail().getBounds(), juce::Rectangle<int> (0, 0, 800, 540));

        // The grid fills 0..800 x 40..500 with 8-px gaps.
        const auto first = view.getSlot (0).getBounds();
        const auto second = view.getSlot (1).getBounds();
        // Cell 6 starts the second row, so rows hold 6 cells: a 6x6 grid of 36.
        const auto below = view.getSlot (6).getBounds();
        const auto last = view.getSlot (35).getBounds();
        EXPECT_EQ (first.getPosition(), juce::Point<int> (0, 40));
        EXPECT_NEAR (second.getX() - first.getRight(), 8, 1);
        EXPECT_NEAR (below.getY() - first.getBottom(), 8, 1);
        EXPECT_NEAR (last.getRight(), 800, 1);
        EXPECT_NEAR (last.getBottom(), 500, 1);
        // Width is 800 minus 5 gaps of 8 = 760, split six ways ≈ 126.7. Height is 500 - 40 = 460
        // minus 40 for gaps, giving 420 / 6 = 70.
        EXPECT_NEAR (first.getWidth(), (800 - 40) / 6, 1);
        EXPECT_NEAR (first.getHeight(), (460 - 40) / 6, 1);

        // A tile on the last cell shows whether tiles are moved when the view is resized.
        load (documentOf ({ controlJson (36, 1, "Last", "FFFFFF") }));
        view.setSize (700, 400);
        EXPECT_EQ (view.getTile (0)->getBounds(), view.getSlot (35).getBounds()) << "tiles follow their cells";
    }

    // Smaller views: the editor still covers the view, the page list stays in the
    // header strip at the top right, the grid lies between the header and the
    // 40-pixel footer with each tile on its cell, and the buttons keep their order
    // along the footer without overlapping. Whatever is left of a part stays inside.
    TEST_F (ViewFixture, SmallViewsKeepTheirLayout)
    {
        // Tiles on the first and last cell cover both corners of the grid.
        load (documentOf ({ controlJson (1, 1, "A", "FFFFFF"), controlJson (36, 1, "Z", "FFFFFF") }));
        // Sizes shrink down to nothing. At a height of 79 the footer (from 39) reaches into the
        // header. At 40 or less no room is left for the grid.
        for (const auto& size : { juce::Point<int> (500, 300), juce::Point<int> (300, 160), juce::Point<int> (300, 79),
                                  juce::Point<int> (300, 40), juce::Point<int> (100, 20), juce::Point<int> (10, 5),
                                  juce::Point<int> (0, 0) })
        {
            SCOPED_TRACE (size.toString());
            view.setSize (size.x, size.y);
            const auto bounds = view.getLocalBounds();
            // The header is 40 px but never taller than the view.
            const auto headerHeight = juce::jmin (size.y, 40);

            EXPECT_EQ (view.getControlDetail().getBounds(), bounds);

            const auto pageList = view.getPageList().getBounds();
            // An empty page list passes. Otherwise it must lie inside the view, within the header,
            // in the right half.
            EXPECT_TRUE (pageList.isEmpty() || (bounds.contains (pageList) && pageList.getBottom() <= headerHeight
                                                && pageList.getX() >= size.x / 2))
                << pageList.toString();

            for (int cell = 0; cell < PresetView::cellsPerPage; ++cell)
            {
                const auto slot = view.getSlot (cell).getBounds();
                // jmax keeps the lower bound at least headerHeight when the footer would reach
                // into the header. At a height of 79, 79 - 40 = 39, so any non-empty cell must lie
                // within y 40..40.
                EXPECT_TRUE (slot.isEmpty() || (bounds.contains (slot) && slot.getY() >= headerHeight
                                                && slot.getBottom() <= juce::jmax (headerHeight, size.y - 40)))
                    << "cell " << cell << " at " << slot.toString();
            }
            for (int i = 0; i < view.getNumTiles(); ++i)
                EXPECT_EQ (view.getTile (i)->getBounds(), view.getSlot (view.getTile (i)->getSlotIndex()).getBounds());

            // The expected order along the footer, from left to right.
            const juce::Component* row[] = { &view.saveAsButton, &view.sendButton, &view.loadButton };
            for (size_t i = 0; i < std::size (row); ++i)
            {
                const auto button = row[i]->getBounds();
                // A button collapsed to nothing, or pushed wholly outside, is skipped. Any button
                // still partly inside must be wholly inside.
                if (button.isEmpty() || ! bounds.intersects (button))
                    continue;
                EXPECT_TRUE (bounds.contains (button)) << row[i]->getName() << " at " << button.toString();
                EXPECT_GE (button.getY(), size.y - 40) << row[i]->getName();
                for (size_t j = i + 1; j < std::size (row); ++j)
                {
                    // Only buttons that still have an area must lie to the right.
                    if (! row[j]->getBounds().isEmpty())
                    {
                        EXPECT_LE (button.getRight(), row[j]->getX()) << row[i]->getName() << " before " << row[j]->getName();
                    }
                }
            }
        }
    }

    // The view with its edits made through the preset's edit history, as in the app.
    struct ClickFixture : public ViewFixture
    {
        // Created after the tiles are loaded, and reset in TearDown while the view still exists.
        std::unique_ptr<HeadlessWindow> window;

        // A document from the controller, as the app loads it.
        void arrives (const juce::String& document)
        {
            // Unlike load, this does not call refresh. A view that follows the history must update
            // by itself.
            juce::var parsed;
            ASSERT_TRUE (SafeJson::parse (document, parsed).wasOk());
            history.documentLoaded (parsed, document);
        }

        void SetUp() override
        {
            ViewFixture::SetUp();
            // After follow, edits and documents reaching the history rebuild the view. Tests that
            // use arrives depend on this.
            view.follow (history);
            // Under and Over share id 2 and so share a cell. Over, the later one, is a Fader.
            load (documentOf ({ controlJson (1, 1, "Cutoff", "F45C51"), controlJson (2, 1, "Under", "FFFFFF"),
                                controlJson (2, 1, "Over", "529DEC", "Fader"), controlJson (3, 1, "Gain", "03A598") }));
            window = std::make_unique<HeadlessWindow> (view);
        }

        void TearDown() override { window.reset(); }

        ControlDetail& detail() { return view.getControlDetail(); }
    };

    TEST_F (ClickFixture, AClickOnATileOpensItsEditorInFront)
    {
        window->click (*tileNamed ("Cutoff"));
        ASSERT_TRUE (detail().isVisible());
        EXPECT_EQ (detail().getNameInput().getText(), "Cutoff");
        EXPECT_EQ (detail().getColourPicker().getSelectedColour(), "F45C51");
        // The swatch matching the control's colour is toggled on. For F45C51 that is swatch 1.
        EXPECT_TRUE (detail().getColourPicker().getSwatch (1).getToggleState());
        // In JUCE, the last child is the frontmost, so the editor is drawn over every tile.
        EXPECT_EQ (view.getIndexOfChildComponent (&detail()), view.getNumChildComponents() - 1) << "in front of the tiles";

        // The panel covers the tiles now: a click where a tile lies does not reach it.
        const auto gainCentre = window->centreOf (*tileNamed ("Gain"));
        // getComponentAt returns the topmost child at a point, so the panel catches the click.
        EXPECT_EQ (view.getComponentAt (gainCentre), &detail());
    }

    TEST_F (ClickFixture, OfTwoTilesOnOneCellTheLaterIsOnTopAndOpens)
    {
        auto* under = tileNamed ("Under");
        auto* over = tileNamed ("Over");
        EXPECT_EQ (under->getBounds(), over->getBounds());
        // The later record's tile is added later, so it sits higher in z-order and gets hover and
        // clicks.
        EXPECT_GT (view.getIndexOfChildComponent (over), view.getIndexOfChildComponent (under));

        window->moveTo (window->centreOf (*over));
        EXPECT_TRUE (over->isHovered());
        EXPECT_FALSE (under->isHovered());

        window->click (*over);
        ASSERT_TRUE (detail().isVisible());
        EXPECT_EQ (detail().getNameInput().getText(), "Over");
    }

    TEST_F (ClickFixture, PressDragAndReleaseOpensNothingAndMovesNothing)
    {
        auto* tile = tileNamed ("Cutoff");
        const auto bounds = tile->getBounds();
        const auto start = window->centreOf (*tile);

        // Moving the mouse between press and release turns it into a drag, not a click.
        window->press (start);
        window->dragTo (start + juce::Point<int> (30, 30));
        window->dragTo (start + juce::Point<int> (60, 10));
        window->release (start + juce::Point<int> (60, 10));
        EXPECT_FALSE (detail().isVisible());
        EXPECT_EQ (tile->getBounds(), bounds) << "preset tiles are not draggable";

        // Pressed on a tile, released elsewhere.
        window->press (start);
        // Cell 20 is a different, empty cell, so the release lands away from the tile.
        window->release (window->centreOf (view.getSlot (20)));
        EXPECT_FALSE (detail().isVisible());
    }

    TEST_F (ClickFixture, HoverBrightensTheTile)
    {
        auto* tile = tileNamed ("Gain");
        // The same body sample point as in the colour test.
        const auto point = juce::Point<int> (tile->getWidth() / 2, tile->getHeight() - 12);
        const auto before = tile->createComponentSnapshot (tile->getLocalBounds(), true, 1.0f).getPixelAt (point.x, point.y);
        window->moveTo (window->centreOf (*tile));
        ASSERT_TRUE (tile->isHovered());
        const auto hovered = tile->createComponentSnapshot (tile->getLocalBounds(), true, 1.0f).getPixelAt (point.x, point.y);
        // The margin of 0.05 keeps a rounding-level change from passing.
        EXPECT_GT (hovered.getPerceivedBrightness(), before.getPerceivedBrightness() + 0.05f);
        window->leave();
        EXPECT_FALSE (tile->isHovered());
    }

    TEST_F (ClickFixture, EditsShowAtOnceAndEnableSending)
    {
        struct Case
        {
            const char* name;
            std::function<void (ClickFixture&)> act;
            const char* tilesAfter;
            bool edits;
        };

        // edits tells whether the list has unsent changes. Cancel, and Save with unchanged values,
        // must leave none.
        const Case cases[] = {
            { "Cancel changes nothing", [] (ClickFixture& f) { f.window->click (f.detail().getCancelButton()); },
              "Cutoff,Under,Over,Gain", false },
            { "Save without an edit writes the same values", [] (ClickFixture& f) { f.window->click (f.detail().getSaveButton()); },
              "Cutoff,Under,Over,Gain", false },
            { "Save with a new name", [] (ClickFixture& f)
              {
                  f.window->click (f.detail().getNameInput());
                  f.detail().getNameInput().getCurrentTextEditor()->selectAll();
                  f.window->typeText ("Drive");
                  f.window->click (f.detail().getSaveButton());
              },
              "Drive,Under,Over,Gain", true },
            { "Save with a new colour", [] (ClickFixture& f)
              {
                  // Swatch 3 is 529DEC, as the colour check at the end shows.
                  f.window->click (f.detail().getColourPicker().getSwatch (3));
                  f.window->click (f.detail().getSaveButton());
              },
              "Cutoff,Under,Over,Gain", true },
            { "Remove", [] (ClickFixture& f) { f.window->click (f.detail().getRemoveButton()); },
              "Under,Over,Gain", true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Relies on getDocumentText returning the text as loaded, without the previous case's
            // rename. Each case opens Cutoff again.
            load (list.getDocumentText());   // fresh records, no edits
            window->click (*tileNamed ("Cutoff"));
            ASSERT_TRUE (detail().isVisible());

            c.act (*this);

            EXPECT_FALSE (detail().isVisible());
            EXPECT_EQ (tileNames().joinIntoString (","), c.tilesAfter) << "rebuilt at once";
            EXPECT_EQ (list.hasEdits(), c.edits);
            EXPECT_EQ (view.sendButton.isEnabled(), c.edits);
        }

        // The colour case: the record and the tile carry the new colour.
        load (list.getDocumentText());
        window->click (*tileNamed ("Cutoff"));
        window->click (detail().getColourPicker().getSwatch (3));
        // A swatch pick changes only the editor until Save writes it to the record.
        EXPECT_EQ (list[0].colour, "F45C51") << "a pick reaches the record only with Save";
        window->click (detail().getSaveButton());
        EXPECT_EQ (list[0].colour, "529DEC");
        // The rebuilt tile uses the new colour at alpha 0x77.
        EXPECT_EQ (tileNamed ("Cutoff")->getColour().getARGB(), 0x77529DECu);
    }

    TEST_F (ClickFixture, ANewDocumentDiscardsEditsAndClosesTheEditor)
    {
        window->click (*tileNamed ("Gain"));
        window->click (detail().getRemoveButton());
        ASSERT_TRUE (view.sendButton.isEnabled());

        window->click (*tileNamed ("Cutoff"));
        ASSERT_TRUE (detail().isVisible());
        // A new document arriving while the editor is open.
        load (documentOf ({ controlJson (5, 1, "Fresh", "FFFFFF") }));

        EXPECT_FALSE (detail().isVisible());
        EXPECT_FALSE (view.sendButton.isEnabled());
        // Save as depends only on having a document, not on edits.
        EXPECT_TRUE (view.saveAsButton.isEnabled());
        EXPECT_EQ (tileNames().joinIntoString (","), "Fresh");
    }

    TEST_F (ClickFixture, SendAndSaveAsCallTheirOwner)
    {
        juce::StringArray calls;
        view.onSendToController = [&] { calls.add ("send"); };
        view.onSavePresetAs = [&] { calls.add ("save"); };

        // A click on a disabled button reaches no callback.
        window->click (view.sendButton);
        EXPECT_TRUE (calls.isEmpty()) << "disabled without edits";

        window->click (*tileNamed ("Gain"));
        window->click (detail().getRemoveButton());
        window->click (view.sendButton);
        window->click (view.saveAsButton);
        // Both callbacks run once each, in click order.
        EXPECT_EQ (calls.joinIntoString (","), "send,save");
    }
}

namespace
{
    // Rename, recolour and remove each become one step of the preset's
    // history: undo brings the control back as it was, redo makes the edit
    // again, by button or key, and the tooltips name the step.
    TEST_F (ClickFixture, EditsAreUndoneAndRedone)
    {
        struct Case
        {
            const char* name;
            std::function<void (ClickFixture&)> edit;
            const char* tilesAfter;
            const char* undoTooltip;
        };

        const Case cases[] = {
            { "rename", [] (ClickFixture& f)
              {
                  f.window->click (f.detail().getNameInput());
                  f.detail().getNameInput().getCurrentTextEditor()->selectAll();
                  f.window->typeText ("Drive");
                  f.window->click (f.detail().getSaveButton());
              },
              "Drive,Under,Over,Gain", "Undo rename of Cutoff" },
            { "recolour", [] (ClickFixture& f)
              {
                  f.window->click (f.detail().getColourPicker().getSwatch (3));
                  f.window->click (f.detail().getSaveButton());
              },
              "Cutoff,Under,Over,Gain", "Undo recolour of Cutoff" },
            { "remove", [] (ClickFixture& f) { f.window->click (f.detail().getRemoveButton()); },
              "Under,Over,Gain", "Undo removal of Cutoff" },
        };

        auto& buttons = view.getUndoButtons();
        // Summarises record 0. After Remove it is still Cutoff's record, with present false, so
        // removal shows as " removed" rather than as a different record.
        const auto cutoff = [this] { return list[0].name + " " + list[0].colour + (list[0].present ? "" : " removed"); };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            arrives (documentOf ({ controlJson (1, 1, "Cutoff", "F45C51"), controlJson (2, 1, "Under", "FFFFFF"),
                                   controlJson (2, 1, "Over", "529DEC", "Fader"), controlJson (3, 1, "Gain", "03A598") }));
            // Acknowledging an upload starts the history again, so every case begins with Undo
            // disabled.
            history.uploadAcknowledged();   // a fresh start for each case
            EXPECT_FALSE (buttons.getUndoButton().isEnabled());

            window->click (*tileNamed ("Cutoff"));
            c.edit (*this);
            // Kept so that redo can be checked against the exact edited state.
            const auto edited = cutoff();
            EXPECT_EQ (tileNames().joinIntoString (","), c.tilesAfter);
            EXPECT_EQ (buttons.getUndoButton().getTooltip(), c.undoTooltip);
            EXPECT_FALSE (buttons.getRedoButton().isEnabled());

            window->click (buttons.getUndoButton());
            EXPECT_EQ (cutoff(), "Cutoff F45C51");
            EXPECT_EQ (tileNames().joinIntoString (","), "Cutoff,Under,Over,Gain");
            EXPECT_FALSE (list.hasEdits()) << "nothing left to send";
            EXPECT_FALSE (view.sendButton.isEnabled());
            // The redo tooltip is the undo one with "Undo" swapped for "Redo".
            EXPECT_EQ (buttons.getRedoButton().getTooltip(), juce::String (c.undoTooltip).replace ("Undo", "Redo"));

            // Command+Y redoes, Command+Z undoes and Command+Shift+Z also redoes. pressKey is true
            // when a component handled the key.
            EXPECT_TRUE (window->pressKey (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 'y')));
            EXPECT_EQ (cutoff(), edited);
            EXPECT_TRUE (view.sendButton.isEnabled());

            EXPECT_TRUE (window->pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z')));
            EXPECT_EQ (cutoff(), "Cutoff F45C51");
            EXPECT_TRUE (window->pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 'Z')));
            EXPECT_EQ (cutoff(), edited);
        }
    }

    // What a document from the controller does to the history: the one the
    // edits were sent as starts it again silently, the same one read again
    // keeps it, any other clears it and says so when there was something to undo.
    TEST_F (ClickFixture, TheHistoryFollowsTheControllersDocuments)
    {
        // The fixture's four-control document as loaded in SetUp.
        const auto original = list.getDocumentText();
        const auto other = documentOf ({ controlJson (5, 1, "Fresh", "FFFFFF") });
        auto& undo = view.getUndoButtons().getUndoButton();

        const auto removeGain = [this]
        {
            window->click (*tileNamed ("Gain"));
            window->click (detail().getRemoveButton());
        };

        removeGain();
        // Arriving again with the same text keeps the undo step and shows no notice.
        arrives (original);
        EXPECT_TRUE (undo.isEnabled()) << "the same document read again";
        EXPECT_EQ (view.getNoticeText(), "");

        // A different document clears the history, and since there was a step to undo, shows
        // historyLostNotice.
        arrives (other);
        EXPECT_FALSE (undo.isEnabled());
        EXPECT_EQ (view.getNoticeText(), PresetView::historyLostNotice);

        // The history is already empty, so the notice stays as it was rather than being set again.
        arrives (original);
        EXPECT_EQ (view.getNoticeText(), PresetView::historyLostNotice) << "nothing more was lost";
        removeGain();
        EXPECT_EQ (view.getNoticeText(), "") << "an edit clears the notice";
        // After an acknowledged upload the history is empty, so the next other document has
        // nothing to report.
        history.uploadAcknowledged();
        EXPECT_FALSE (undo.isEnabled()) << "sent: the history starts again";
        arrives (other);
        EXPECT_EQ (view.getNoticeText(), "") << "nothing was left to lose";
    }
}
