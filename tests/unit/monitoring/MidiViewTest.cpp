/*
 * Checks MidiView through what it exposes: messages go in as MonitorLines batches, and the tests
 * read back row counts, row lines, cell texts, the header, the scroll position, child bounds and
 * an off-screen picture. In the cell test, filter and number-format changes pile up on one view,
 * so each step sees what the earlier steps left. Layout cases build a fresh view for each size.
 * The picture test renders through MonitoringTestImages, which also writes the PNG.
 */
#include <gtest/gtest.h>

#include "monitoring/MidiView.h"
#include "tests/support/MonitorLines.h"
#include "tests/unit/monitoring/MonitoringTestImages.h"

#include <array>
#include <functional>
#include <utility>

namespace
{
    // A note on middle C on port 1 at `i` ms, its velocity from `i`, shown alone.
    void addNote (MidiView& view, int i)
    {
        // Each batch entry is time in ms, port index and the message bytes; port index 0 is shown
        // as port "1". The velocity i % 128 stays in the 7-bit data range, so 130 gives 2.
        view.addMessages (MonitorLines::batch ({ { (juce::uint32) i, 0, { 0x90, 60, (juce::uint8) (i % 128) } } }));
    }

    TEST (MidiViewRows, ClearEmptiesAndNewMessagesStartAtTheTop)
    {
        MidiView view;
        // A real size gives the table a viewport, so the scroll position read after clear is
        // measured in a laid-out table.
        view.setSize (600, 300);

        for (int i = 1; i <= 50; ++i)
            addNote (view, i);

        // Clear must reset both the rows and the scroll position that the 50 notes moved.
        view.clear();
        EXPECT_EQ (view.getNumRows(), 0);

        view.addMessages (MonitorLines::batch ({ { 7, 0, { 0xFA } } }));
        ASSERT_EQ (view.getNumRows(), 1);
        // Start has no channel or data, so both trailing fields are empty.
        EXPECT_EQ (MonitorLines::of (view.getRows()), juce::StringArray ("7 1,Start,,"));
        // The view is back at the top, so clear also reset the viewport and not only the rows.
        EXPECT_EQ (view.getTable().getViewport()->getViewPositionY(), 0);
    }

    TEST (MidiViewRows, NewestRowIsScrolledIntoView)
    {
        MidiView view;
        view.setSize (600, 300);

        for (int i = 1; i <= 100; ++i)
            addNote (view, i);

        auto& table = view.getTable();
        // Row 99 is the 100th and newest; its position is relative to the table, so lying within 0
        // and the table height means it is visible.
        const auto last = table.getRowPosition (99, true);

        // The view must have scrolled away from the top to reach it.
        EXPECT_GT (table.getViewport()->getViewPositionY(), 0);
        EXPECT_GE (last.getY(), 0);
        EXPECT_LE (last.getBottom(), table.getHeight());
    }

    // Each cell shows its column of the shown row, also while a filter hides
    // others; beyond the rows and columns there is nothing.
    TEST (MidiViewCells, EachCellShowsItsColumnOfTheShownRow)
    {
        MidiView view;
        // Times are in ms: 123456 is 2 min 3 s 456 ms, shown as "00:02:03.456". Port index 1 is
        // shown as "2".
        view.addMessages (MonitorLines::batch ({ { 123456, 0, { 0x90, 60, 100 } },
                                                  { 5, 1, { 0xF0, 0x01, 0xF7 } },
                                                  { 9, 0, { 0xFA } },
                                                  { 10, 1, { 0xFE } } }));

        // A step applies its change, then expects these five column texts for each shown row in
        // order.
        struct Step { const char* name; std::function<void()> change; std::vector<std::array<const char*, 5>> rows; };
        // Changes are cumulative, so order matters: "port 1 hidden" still has hex numbers and
        // channel 1 hidden. In hex, velocity 100 reads "64" and SysEx 240 1 247 reads "f0 01 f7".
        // Start stays when channel 1 is hidden but goes when port index 0 is hidden. The last step
        // brings channel 1 back, but port 1 is still hidden, so two rows remain.
        const Step steps[] = {
            { "all shown", [] {},
              { { "00:02:03.456", "1", "Note On", "1", "C3   100" },
                { "00:00:00.005", "2", "SysEx", "", "ID 01, 3 bytes: 240 1 247" },
                { "00:00:00.009", "1", "Start", "", "" },
                { "00:00:00.010", "2", "Active Sensing", "", "" } } },
            { "data in hex", [&] { view.setNumbers (MidiRowFormat::Numbers::hexadecimal); },
              { { "00:02:03.456", "1", "Note On", "1", "C3   64" },
                { "00:00:00.005", "2", "SysEx", "", "ID 01, 3 bytes: f0 01 f7" },
                { "00:00:00.009", "1", "Start", "", "" },
                { "00:00:00.010", "2", "Active Sensing", "", "" } } },
            { "channel 1 hidden: system messages stay", [&] { view.setChannelShown (1, false); },
              { { "00:00:00.005", "2", "SysEx", "", "ID 01, 3 bytes: f0 01 f7" },
                { "00:00:00.009", "1", "Start", "", "" },
                { "00:00:00.010", "2", "Active Sensing", "", "" } } },
            { "port 1 hidden", [&] { view.setPortShown (0, false); },
              { { "00:00:00.005", "2", "SysEx", "", "ID 01, 3 bytes: f0 01 f7" },
                { "00:00:00.010", "2", "Active Sensing", "", "" } } },
            { "decimal again, channel 1 back", [&] { view.setNumbers (MidiRowFormat::Numbers::decimal); view.setChannelShown (1, true); },
              { { "00:00:00.005", "2", "SysEx", "", "ID 01, 3 bytes: 240 1 247" },
                { "00:00:00.010", "2", "Active Sensing", "", "" } } },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            step.change();
            const auto count = (int) step.rows.size();
            // A wrong count stops here, so the cell loop below never reads past the shown rows.
            ASSERT_EQ (view.getNumRows(), count);

            // Columns are addressed by the 1-based ids that the header test pins, and the expected
            // array is indexed with id - 1.
            for (int row = 0; row < count; ++row)
                for (int column = 1; column <= 5; ++column)
                    EXPECT_EQ (view.cellText (row, column), juce::String (step.rows[(size_t) row][(size_t) column - 1]))
                        << "row " << row << ", column " << column;

            // Probes just outside the range: row -1, the row one past the end, and column ids 0
            // and 6 on either side of 1..5. Each must give empty text.
            for (const auto& [row, column] : std::initializer_list<std::pair<int, int>> { { -1, 1 }, { count, 1 }, { 0, 0 }, { 0, 6 } })
                EXPECT_EQ (view.cellText (row, column), "") << "row " << row << ", column " << column;
        }
    }

    TEST (MidiViewCells, ColumnIdsMatchTheirHeaders)
    {
        MidiView view;
        auto& header = view.getTable().getHeader();
        const char* names[] = { "Time", "Port", "Message", "Channel", "Data" };

        // true counts only visible columns.
        ASSERT_EQ (header.getNumColumns (true), 5);

        for (int index = 0; index < 5; ++index)
        {
            const auto id = header.getColumnIdOfIndex (index, true);
            // Ids run 1..5 in display order, the same ids cellText takes.
            EXPECT_EQ (id, index + 1);
            EXPECT_EQ (header.getColumnName (id), names[index]);
        }
    }

    struct LayoutCase
    {
        int width;
        int height;
        juce::Rectangle<int> table;
        juce::Rectangle<int> clearButton;
    };

    TEST (MidiViewLayout, TableAboveAButtonStrip)
    {
        // Worked from the expectations: a 40-pixel strip under the table with 8-pixel margins. At
        // 600x400 the table is 360 high and the button is at 600 - 8 - 104 = 488, 360 + 8 = 368.
        // At width 100 the button shrinks to 100 - 16 = 84. At height 30 the table gets 0 and the
        // button 30 - 16 = 14.
        const LayoutCase cases[] = {
            { 600, 400, { 0, 0, 600, 360 }, { 488, 368, 104, 24 } },
            { 100, 300, { 0, 0, 100, 260 }, { 8, 268, 84, 24 } },   // narrower than the slot
            { 300, 30, { 0, 0, 300, 0 }, { 188, 8, 104, 14 } },     // lower than the strip
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
            MidiView view;
            view.setSize (c.width, c.height);

            // Child 1 is taken as the clear button, relying on the order in which MidiView adds
            // its children.
            juce::Component* clearButton = view.getChildComponent (1);
            EXPECT_EQ (view.getTable().getBounds(), c.table);
            EXPECT_EQ (clearButton->getBounds(), c.clearButton);
        }
    }

    // Stretch-to-fit is switched on after the first layout, so from the next
    // resize on the columns follow the table's width (within their limits).
    TEST (MidiViewLayout, ColumnsFollowTheTableWidthAfterTheFirstLayout)
    {
        MidiView view;
        view.setSize (600, 300);
        auto& header = view.getTable().getHeader();
        // The first setSize has already turned stretch-to-fit on.
        EXPECT_TRUE (header.isStretchToFitActive());

        view.setSize (700, 300);
        const auto narrow = header.getTotalWidth();
        view.setSize (1100, 300);
        const auto wide = header.getTotalWidth();

        // At 1100 pixels no limit binds; column widths are rounded down.
        EXPECT_GT (wide, narrow);
        // Rounding each of the five column widths down loses under a pixel per column, so the
        // total stays within 5 of the visible width.
        EXPECT_NEAR (wide, view.getTable().getVisibleContentWidth(), 5);
    }

    TEST (MidiViewPicture, SelectedAndOddRowsAreTinted)
    {
        MidiView view;
        view.setSize (640, 240);
        // The second resize is the first one after stretch-to-fit is on, so the columns fit 660
        // pixels.
        view.setSize (660, 240);

        view.addMessages (MonitorLines::batch ({ { 1000, 0, { 0x90, 60, 100 } },
                                                  { 1250, 0, { 0x80, 60, 0 } },
                                                  { 2000, 1, { 0xF0, 0x7D, 0x01, 0x02, 0xF7 } },
                                                  { 3000, 0, { 0xFA } },
                                                  { 3500, 1, { 0xFE } } }));

        auto& table = view.getTable();
        // Row 2, the SysEx, is selected to bring in the selection colours.
        table.selectRow (2);

        const auto image = MonitoringTestImages::render (view, "MidiView.png");

        auto& lf = view.getLookAndFeel();
        const auto background = lf.findColour (juce::ListBox::backgroundColourId);
        // Odd rows (1 and 3) are the background moved 3 % toward the text colour.
        const auto oddRow = background.interpolatedWith (lf.findColour (juce::ListBox::textColourId), 0.03f);

        // A point in the Channel column, right of its short text and left of the separator.
        const auto channelColumn = table.getHeader().getColumnPosition (3);
        // Six pixels in from the column's right edge: past the short channel text and short of the
        // one-pixel separator.
        const auto x = table.getX() + channelColumn.getRight() - 6;
        const auto rowMiddle = [&] (int row) { return table.getY() + table.getRowPosition (row, true).getCentreY(); };

        EXPECT_EQ (image.getPixelAt (x, rowMiddle (0)), background);
        EXPECT_EQ (image.getPixelAt (x, rowMiddle (1)), oddRow);
        EXPECT_NE (oddRow, background);
        // The selected row's fill is compared by its exact ARGB value.
        EXPECT_EQ (image.getPixelAt (x, rowMiddle (2)).getARGB(), 0xFFADD8E6u);
        EXPECT_EQ (image.getPixelAt (x, rowMiddle (3)), oddRow);

        // The one-pixel separator at each cell's right edge, also on the selected row.
        const auto timeColumn = table.getHeader().getColumnPosition (0);
        // The separator pixel is background colour even across the selected and tinted rows.
        EXPECT_EQ (image.getPixelAt (table.getX() + timeColumn.getRight() - 1, rowMiddle (2)), background);
        EXPECT_EQ (image.getPixelAt (table.getX() + timeColumn.getRight() - 1, rowMiddle (1)), background);

        // Selected text is dark blue.
        bool darkBlueText = false;
        const auto selected = table.getRowPosition (2, true).translated (table.getX(), table.getY());

        // Only the Time column part of the selected row is scanned; dark blue here means blue
        // above 100 with red and green below 60.
        for (int px = selected.getX(); px < selected.getX() + timeColumn.getWidth(); ++px)
            for (int py = selected.getY(); py < selected.getBottom(); ++py)
                if (const auto p = image.getPixelAt (px, py); p.getBlue() > 100 && p.getRed() < 60 && p.getGreen() < 60)
                    darkBlueText = true;

        EXPECT_TRUE (darkBlueText);
    }
}
