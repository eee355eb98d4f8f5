/*
 * Tests LogView and LogFile on their own and as a laid-out component. Static helpers turn a row
 * into its time and message cells and turn selected rows into fenced clipboard text.
 * LogFile::write puts rows into a file as UTF-8 with CRLF endings. On a sized view the tests check
 * that the copy button follows the selection, where the buttons and columns are placed, and the
 * colours of a rendered picture.
 */
#include <gtest/gtest.h>

#include "monitoring/LogFile.h"
#include "monitoring/LogView.h"
#include "tests/unit/monitoring/MonitoringTestImages.h"

#include <cstring>
#include <vector>

namespace
{
    // Finds a direct child TextButton by its label. When none matches, it records a failure and
    // returns a static dummy, so the calling test goes on without dereferencing null.
    juce::TextButton& buttonWithText (LogView& view, const juce::String& text)
    {
        for (auto* child : view.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return *button;

        ADD_FAILURE() << "no button " << text;
        static juce::TextButton missing;
        return missing;
    }

    // Row i starts with i * 10 as its time, so logRow (2) is "20 log message 2".
    juce::String logRow (int i)
    {
        return juce::String (i * 10) + " log message " + juce::String (i);
    }

    TEST (LogViewCells, TimeThenTheWholeMessage)
    {
        // Column 1 holds the formatted time and column 2 the rest of the row as written. For
        // example, 3723004 ms is 1 h 2 min 3.004 s, and the double space in "a  b" is kept.
        struct Case { const char* row; const char* time; const char* message; };
        const Case cases[] = {
            { "1500 ready, set, go", "00:00:01.500", "ready, set, go" },
            { "77", "00:00:00.077", "" },
            { "3723004 a  b", "01:02:03.004", "a  b" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.row);
            EXPECT_EQ (LogView::cellText (c.row, 1), juce::String (c.time));
            EXPECT_EQ (LogView::cellText (c.row, 2), juce::String (c.message));
        }
    }

    // Load errors are not checked, so a missing file compares as no bytes.
    std::vector<juce::uint8> bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return { data, data + block.getSize() };
    }

    // The bytes of a C string without its terminating zero, which matches what the file should
    // hold.
    std::vector<juce::uint8> bytesOf (const char* text)
    {
        return { text, text + std::strlen (text) };
    }

    struct SaveCase
    {
        const char* name;
        const char* existingContent; // nullptr: no file yet
        juce::StringArray rows;
        const char* expectedBytes;
    };

    TEST (LogViewSave, WritesEachRowAsUtf8FollowedByCrLf)
    {
        const juce::String longExisting = juce::String::repeatedString ("previous content\r\n", 100);
        // Built from UTF-8 bytes; the expected bytes below are the same sequence, so the text must
        // go back out as UTF-8 unchanged.
        const auto nonAscii = juce::String::fromUTF8 ("10 Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");

        // The larger-file cases check that the old content is cut off, not overwritten in part. An
        // empty log leaves a file of zero bytes.
        const SaveCase cases[] = {
            { "two rows into a new file", nullptr, { "1200 boot ok", "3400 preset loaded" },
              "1200 boot ok\r\n3400 preset loaded\r\n" },
            { "empty log over a larger file", longExisting.toRawUTF8(), {}, "" },
            { "shorter log over a larger file", longExisting.toRawUTF8(), { "5 x" }, "5 x\r\n" },
            { "non-ASCII text", nullptr, { nonAscii }, "10 Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac\r\n" },
            { "empty row", nullptr, { "", "1 a" }, "\r\n1 a\r\n" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The TemporaryFile deletes its file when it goes out of scope at the end of each
            // case.
            juce::TemporaryFile temporary (".txt");
            const auto file = temporary.getFile();

            if (c.existingContent != nullptr)
            {
                ASSERT_TRUE (file.replaceWithText (c.existingContent));
            }

            EXPECT_TRUE (LogFile::write (c.rows, file).wasOk());
            EXPECT_EQ (bytesOf (file), bytesOf (c.expectedBytes));
        }
    }

    // A directory cannot be opened as a file, so write must return a failed Result instead of
    // succeeding.
    TEST (LogViewSave, TargetThatCannotBeOpenedFails)
    {
        const auto directory = juce::File::getSpecialLocation (juce::File::tempDirectory);
        EXPECT_TRUE (LogFile::write ({ "1 a" }, directory).failed());
    }

    // selected holds half-open ranges, so { 1, 2 } selects row 1 alone.
    struct ClipboardCase
    {
        const char* name;
        int numRows;
        std::vector<juce::Range<int>> selected;
        const char* expected;
    };

    TEST (LogViewClipboard, SelectedRowsInAscendingOrderBetweenFences)
    {
        // Rows come out in ascending index order whatever order the ranges were added in, one per
        // line between ``` fences. An index past the last row adds an empty line, as the last case
        // shows.
        const ClipboardCase cases[] = {
            { "nothing selected", 3, {}, "```\n```\n" },
            { "one row", 3, { { 1, 2 } }, "```\n10 r1\n```\n" },
            { "scattered rows", 10, { { 9, 10 }, { 2, 3 }, { 5, 6 } }, "```\n20 r2\n50 r5\n90 r9\n```\n" },
            { "a range", 10, { { 3, 6 } }, "```\n30 r3\n40 r4\n50 r5\n```\n" },
            { "index beyond the rows", 2, { { 1, 2 }, { 7, 8 } }, "```\n10 r1\n\n```\n" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            juce::StringArray rows;

            // Row i reads "<i * 10> r<i>", so row 2 is "20 r2".
            for (int i = 0; i < c.numRows; ++i)
                rows.add (juce::String (i * 10) + " r" + juce::String (i));

            juce::SparseSet<int> selected;

            for (auto range : c.selected)
                selected.addRange (range);

            EXPECT_EQ (LogView::clipboardText (rows, selected), juce::String (c.expected));
        }
    }

    TEST (LogViewClipboard, RowsPickedOutOfOrderOnTheTableCopyAscending)
    {
        LogView view;
        view.setSize (600, 400);

        for (int i = 0; i < 12; ++i)
            view.addMessage (logRow (i));

        auto& table = view.getTable();
        // The later calls pass false for deselectOthersFirst, so rows 2 and 9 join row 5 instead
        // of replacing it.
        table.selectRow (5);
        table.selectRow (2, false, false);
        table.selectRow (9, false, false);

        const auto expected = "```\n" + logRow (2) + "\n" + logRow (5) + "\n" + logRow (9) + "\n```\n";
        EXPECT_EQ (LogView::clipboardText (view.getRows(), table.getSelectedRows()), expected);
    }

    // The copy button is shown only while at least one row is selected.
    TEST (LogViewCopyButton, VisibleOnlyWhileRowsAreSelected)
    {
        LogView view;
        view.setSize (600, 400);

        for (int i = 0; i < 5; ++i)
            view.addMessage (logRow (i));

        auto& copyButton = buttonWithText (view, "Copy to clipboard");
        auto& table = view.getTable();
        EXPECT_FALSE (copyButton.isVisible());

        table.selectRow (1);
        EXPECT_TRUE (copyButton.isVisible());

        table.selectRow (3, false, false);
        // Row 3 is still selected after row 1 is dropped, so the button stays.
        table.deselectRow (1);
        EXPECT_TRUE (copyButton.isVisible());

        table.deselectAllRows();
        EXPECT_FALSE (copyButton.isVisible());

        // Clearing the rows drops the selection with them.
        table.selectRow (4);
        ASSERT_TRUE (copyButton.isVisible());
        view.clear();
        EXPECT_FALSE (copyButton.isVisible());
    }

    // Expected bounds for the table and the three buttons at one view size.
    struct LayoutCase
    {
        int width;
        int height;
        juce::Rectangle<int> table, clear, save, copy;
    };

    TEST (LogViewLayout, ButtonsFromTheRightUnderTheTable)
    {
        // The table takes the full width and all but the bottom 40 px. Buttons are 24 high at y =
        // height - 32 and are placed from the right with an 8 px margin and 16 px gaps: clear at
        // 800 - 8 - 104 = 688, save at 688 - 16 - 104 = 568. Copy ends at 552 and starts at 418,
        // so it is 134 wide. At 300 wide, copy keeps only 68 - 16 - 8 = 44 px.
        const LayoutCase cases[] = {
            { 800, 500, { 0, 0, 800, 460 }, { 688, 468, 104, 24 }, { 568, 468, 104, 24 }, { 418, 468, 134, 24 } },
            // Too narrow for all three slots: the copy slot gets what is left.
            { 300, 100, { 0, 0, 300, 60 }, { 188, 68, 104, 24 }, { 68, 68, 104, 24 }, { 8, 68, 44, 24 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
            LogView view;
            view.setSize (c.width, c.height);

            EXPECT_EQ (view.getTable().getBounds(), c.table);
            EXPECT_EQ (buttonWithText (view, "Clear log").getBounds(), c.clear);
            EXPECT_EQ (buttonWithText (view, "Save log").getBounds(), c.save);
            EXPECT_EQ (buttonWithText (view, "Copy to clipboard").getBounds(), c.copy);
        }
    }

    TEST (LogViewLayout, ColumnsStretchToTheTableWidthFromTheFirstLayout)
    {
        LogView view;
        view.setSize (700, 300);

        auto& table = view.getTable();
        EXPECT_EQ (table.getHeader().getColumnName (1), "Time");
        EXPECT_EQ (table.getHeader().getColumnName (2), "Message");
        // The two columns together fill the visible width, within 2 px, as soon as the view is
        // first laid out.
        EXPECT_NEAR (table.getHeader().getTotalWidth(), table.getVisibleContentWidth(), 2);
    }

    TEST (LogViewPicture, SelectedRowsAreLightBlueWithTheCopyButtonShown)
    {
        LogView view;
        view.setSize (640, 260);

        view.addMessage ("1200 boot ok");
        view.addMessage ("3400 preset loaded: Live set");
        view.addMessage ("5600 snapshot 1-04 stored, bank 1");
        view.addMessage ("7800 usb resumed");
        view.addMessage ("90061001 a day later");

        auto& table = view.getTable();
        table.selectRow (2);
        table.selectRow (4, false, false);

        // MonitoringTestImages renders the view to an image and is also given a file name for the
        // picture.
        const auto image = MonitoringTestImages::render (view, "LogView.png");

        auto& lf = view.getLookAndFeel();
        const auto background = lf.findColour (juce::ListBox::backgroundColourId);
        // Odd rows are striped by mixing 3% of the text colour into the background; even rows show
        // the plain background.
        const auto oddRow = background.interpolatedWith (lf.findColour (juce::ListBox::textColourId), 0.03f);
        // 6 px inside the right edge of the Time column. That point lies in the row's fill, clear
        // of the time text, which is the blank part at the start of the column.
        const auto x = table.getX() + table.getHeader().getColumnPosition (1).getRight() - 6;
        const auto rowMiddle = [&] (int row) { return table.getY() + table.getRowPosition (row, true).getCentreY(); };

        EXPECT_EQ (image.getPixelAt (x, rowMiddle (0)), background);
        EXPECT_EQ (image.getPixelAt (x, rowMiddle (1)), oddRow);
        // Selected rows 2 and 4 show one opaque selection colour instead of their stripe.
        EXPECT_EQ (image.getPixelAt (x, rowMiddle (2)).getARGB(), 0xFFADD8E6u);
        EXPECT_EQ (image.getPixelAt (x, rowMiddle (3)), oddRow);
        EXPECT_EQ (image.getPixelAt (x, rowMiddle (4)).getARGB(), 0xFFADD8E6u);

        const auto copyBounds = buttonWithText (view, "Copy to clipboard").getBounds();
        // A pixel near the top of the copy button's bounds is drawn, which shows the button is
        // painted in the picture once rows are selected.
        EXPECT_NE (image.getPixelAt (copyBounds.getCentreX(), copyBounds.getY() + 2).getAlpha(), 0);
    }
}
