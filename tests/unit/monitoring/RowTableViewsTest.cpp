#include "monitoring/LogView.h"
#include "monitoring/MidiView.h"
#include "monitoring/RowTable.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MonitorLines.h"

#include <gtest/gtest.h>

namespace
{
    // The two views that share RowTable, seen the same way: rows in, rows kept
    // (as lines), and the "Clear log" button under the table.
    struct ViewUnderTest
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> make;
        std::function<void (juce::Component&, int)> add; // the i-th row
        std::function<juce::StringArray (juce::Component&)> rows;
        std::function<juce::String (int)> row;
    };

    juce::String logRow (int i)
    {
        return juce::String (i * 10) + " log message " + juce::String (i);
    }

    std::vector<ViewUnderTest> views()
    {
        return {
            { "MIDI monitor", [] { return std::make_unique<MidiView>(); },
              [] (juce::Component& v, int i)
              { static_cast<MidiView&> (v).addMessages (MonitorLines::batch ({ { (juce::uint32) i, 0, { 0xB0, 7, (juce::uint8) (i % 128) } } })); },
              [] (juce::Component& v) { return MonitorLines::of (static_cast<MidiView&> (v).getShownRows()); },
              [] (int i) { return juce::String (i) + " 1,Control Change,1,7 Volume   " + juce::String (i % 128); } },
            { "device log", [] { return std::make_unique<LogView>(); },
              [] (juce::Component& v, int i) { static_cast<LogView&> (v).addMessage (logRow (i)); },
              [] (juce::Component& v) { return static_cast<LogView&> (v).getRows(); },
              logRow },
        };
    }

    TEST (RowTableViews, KeepTheNewest2000Rows)
    {
        struct Case { int added; int firstKept; };
        const Case cases[] = { { 1999, 1 }, { 2000, 1 }, { 2001, 2 }, { 5000, 3001 } };

        for (const auto& view : views())
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (view.name) + ", " + juce::String (c.added) + " rows");
                auto component = view.make();

                for (int i = 1; i <= c.added; ++i)
                    view.add (*component, i);

                const auto rows = view.rows (*component);
                const auto expected = juce::jmin (c.added, maxTableRows);
                ASSERT_EQ (rows.size(), expected);
                EXPECT_EQ (rows[0], view.row (c.firstKept));
                EXPECT_EQ (rows[expected - 1], view.row (c.added));
            }
        }
    }

    TEST (RowTableViews, TheClearButtonEmptiesTheTable)
    {
        for (const auto& view : views())
        {
            SCOPED_TRACE (view.name);
            auto component = view.make();
            component->setSize (700, 300);
            HeadlessWindow window (*component);
            view.add (*component, 1);
            view.add (*component, 2);

            juce::Button* clearButton = nullptr;
            for (auto* child : component->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Clear log")
                    clearButton = button;
            ASSERT_NE (clearButton, nullptr);

            window.click (*clearButton);
            EXPECT_TRUE (view.rows (*component).isEmpty());

            view.add (*component, 3);
            EXPECT_EQ (view.rows (*component), juce::StringArray (view.row (3)));
        }
    }

    // A row in words, as the screen report gives it: each visible, non-empty
    // cell after its column's name, in the header's order.
    TEST (RowTableText, NamesEachShownCellByItsColumn)
    {
        const juce::StringArray cells[] = { { "00:00:01.000", "1", "Clock", "" }, { "00:00:02.000", "2", "Note On", "3" } };
        RowTable table ([] { return 2; }, [&] (int row, int column) { return cells[row][column - 1]; });
        table.addColumn ("Time", 1, 100, 50, 200);
        table.addColumn ("Port", 2, 50, 50, 200);
        table.addColumn ("Message", 3, 100, 50, 200);
        table.addColumn ("Channel", 4, 50, 50, 200);

        struct Step { const char* name; std::function<void()> change; juce::StringArray texts; };
        const Step steps[] = {
            { "every column", [] {}, { "Time 00:00:01.000, Port 1, Message Clock", "Time 00:00:02.000, Port 2, Message Note On, Channel 3" } },
            { "port hidden", [&] { table.getTable().getHeader().setColumnVisible (2, false); },
              { "Time 00:00:01.000, Message Clock", "Time 00:00:02.000, Message Note On, Channel 3" } },
            { "channel moved first", [&] { table.getTable().getHeader().moveColumn (4, 0); },
              { "Time 00:00:01.000, Message Clock", "Channel 3, Time 00:00:02.000, Message Note On" } },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            step.change();
            EXPECT_EQ (juce::StringArray (table.getRowText (0), table.getRowText (1)), step.texts);
            EXPECT_EQ (table.getRowText (-1), "");
            EXPECT_EQ (table.getRowText (2), "");
        }
    }
}
