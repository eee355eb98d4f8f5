/*
 * Runs the same row-limit and clear-button tests on MidiView and LogView, which both build on
 * RowTable. views() wraps each one in a ViewUnderTest with functions that add the i-th row, read
 * the kept rows back as lines, and give the line expected for row i, so each test body serves
 * both. Rows are numbered from 1, so the expected first and last lines follow from the count
 * alone.
 */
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
        // Builds a fresh view for each case.
        std::function<std::unique_ptr<juce::Component>()> make;
        std::function<void (juce::Component&, int)> add; // the i-th row
        // Reads what the view keeps as one string per row, oldest first.
        std::function<juce::StringArray (juce::Component&)> rows;
        // The line rows() must return for the row that add() made with the same i.
        std::function<juce::String (int)> row;
    };

    juce::String logRow (int i)
    {
        // For example, i = 3 gives "30 log message 3".
        return juce::String (i * 10) + " log message " + juce::String (i);
    }

    std::vector<ViewUnderTest> views()
    {
        // The MIDI rows are controller 7 on channel 1 with value i % 128, read back through
        // getShownRows and expected as "i 1,Control Change,1,7 Volume   value".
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
        // Cases around the limit: below, at and one over it, then far over. For 5000 rows the
        // oldest kept is 5000 - 2000 + 1 = 3001.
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
                // A count under the limit keeps every row.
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
            // The component is hosted in a HeadlessWindow so that window.click can press its
            // button.
            HeadlessWindow window (*component);
            view.add (*component, 1);
            view.add (*component, 2);

            juce::Button* clearButton = nullptr;
            // The button is found by its text, not by child index, so the search works whatever
            // order each view adds its children in; the last match wins.
            for (auto* child : component->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Clear log")
                    clearButton = button;
            ASSERT_NE (clearButton, nullptr);

            window.click (*clearButton);
            EXPECT_TRUE (view.rows (*component).isEmpty());

            // After clearing, a new row is the only row, so the view keeps taking rows.
            view.add (*component, 3);
            EXPECT_EQ (view.rows (*component), juce::StringArray (view.row (3)));
        }
    }
}
