/*
 * Checks LibraryArrangement, which turns a list of LibraryEntry rows into the order shown, by sort
 * column, direction and a name search. Each test builds its rows in memory through entry(), sets
 * the public column, ascending and search fields on a fresh arrangement, calls arrange and
 * compares the returned file names, joined by spaces through order().
 */
#include "library/LibraryArrangement.h"

#include <gtest/gtest.h>

namespace
{
    using Column = LibraryArrangement::Column;
    using Kind = LibraryEntry::Kind;
    using State = LibraryEntry::State;

    // Builds a row without touching the disk: the file under /library need not exist, since the
    // rows are only handed to arrange, and the kind comes from LibraryEntry::kindOf on that file
    // rather than from an argument.
    LibraryEntry entry (const char* fileName, juce::int64 size, int minute, State state, int count)
    {
        LibraryEntry e;
        e.file = juce::File ("/library").getChildFile (fileName);
        LibraryEntry::kindOf (e.file, e.kind);
        e.size = size;
        // Only the minute varies, so modified order follows the minute argument: ascending gives
        // bank (1), Broken (3), set10 (5), set2.qsn (7), alpha (8), Set2 (9).
        e.modified = juce::Time (2026, 11, 15, 14, minute);
        e.state = state;
        e.count = count;
        return e;
    }

    juce::String order (const std::vector<LibraryEntry>& rows)
    {
        juce::StringArray names;
        for (const auto& row : rows)
            names.add (row.file.getFileName());
        return names.joinIntoString (" ");
    }

    // Sizes, counts and states differ so that each column orders the six rows its own way;
    // Set2.qpr and set2.qsn share a name up to case, so only the kind tie-break separates them.
    const std::vector<LibraryEntry> library {
        entry ("set10.qpr", 300, 5, State::ok, 12),
        entry ("Set2.qpr", 100, 9, State::ok, 3),
        entry ("bank.qsn", 900, 1, State::ok, 33),
        entry ("set2.qsn", 50, 7, State::foreign, 0),
        entry ("Broken.qpr", 10, 3, State::unreadable, 0),
        entry ("alpha.qpr", 20000, 8, State::tooLarge, 0),
    };

    TEST (LibraryArrangement, SortsByEachColumnBothWaysWithNameAndKindBreakingTies)
    {
        struct Case { Column column; bool ascending; const char* expected; };
        // Ties keep name-then-kind order in both directions: with kind descending the .qsn rows
        // come first but each group stays in ascending name order, and Set2.qpr stays ahead of
        // set2.qsn even when names descend.
        const Case cases[] = {
            // Names compare as a person reads them: case ignored, numbers by value.
            { Column::name, true, "alpha.qpr bank.qsn Broken.qpr Set2.qpr set2.qsn set10.qpr" },
            { Column::name, false, "set10.qpr Set2.qpr set2.qsn Broken.qpr bank.qsn alpha.qpr" },
            { Column::kind, true, "alpha.qpr Broken.qpr Set2.qpr set10.qpr bank.qsn set2.qsn" },
            { Column::kind, false, "bank.qsn set2.qsn alpha.qpr Broken.qpr Set2.qpr set10.qpr" },
            { Column::modified, true, "bank.qsn Broken.qpr set10.qpr set2.qsn alpha.qpr Set2.qpr" },
            { Column::modified, false, "Set2.qpr alpha.qpr set2.qsn set10.qpr Broken.qpr bank.qsn" },
            { Column::size, true, "Broken.qpr set2.qsn Set2.qpr set10.qpr bank.qsn alpha.qpr" },
            { Column::size, false, "alpha.qpr bank.qsn set10.qpr Set2.qpr set2.qsn Broken.qpr" },
            // Readable files by their count, then unreadable, foreign, too large.
            { Column::contents, true, "Set2.qpr set10.qpr bank.qsn Broken.qpr set2.qsn alpha.qpr" },
            { Column::contents, false, "alpha.qpr set2.qsn Broken.qpr bank.qsn set10.qpr Set2.qpr" },
        };

        for (const auto& c : cases)
        {
            LibraryArrangement arrangement;
            arrangement.column = c.column;
            arrangement.ascending = c.ascending;
            // Labels a failure with the column's number and the direction.
            SCOPED_TRACE (juce::String ((int) c.column) + (c.ascending ? " ascending" : " descending"));
            EXPECT_EQ (order (arrangement.arrange (library)), c.expected);

            // The order is the entries', not the listing's.
            auto reversed = library;
            std::reverse (reversed.begin(), reversed.end());
            // Reversing the input must not change the result, which holds only if no two rows
            // compare equal and nothing is left to the input order.
            EXPECT_EQ (order (arrangement.arrange (reversed)), c.expected);
        }
    }

    TEST (LibraryArrangement, TheSearchFiltersByNameIgnoringCaseAndTheExtension)
    {
        struct Case { const char* search; const char* expected; };
        // With no search the default arrangement applies, which the empty case shows to be name
        // ascending; blanks around the text are ignored, and "qpr" matches nothing because the
        // extension is not searched.
        const Case cases[] = {
            { "", "alpha.qpr bank.qsn Broken.qpr Set2.qpr set2.qsn set10.qpr" },
            { "  ", "alpha.qpr bank.qsn Broken.qpr Set2.qpr set2.qsn set10.qpr" },
            { "SET", "Set2.qpr set2.qsn set10.qpr" },
            { " set1 ", "set10.qpr" },
            { "ro", "Broken.qpr" },
            { "qpr", "" },
            { "zzz", "" },
        };

        for (const auto& c : cases)
        {
            LibraryArrangement arrangement;
            arrangement.search = c.search;
            SCOPED_TRACE (juce::String ("search \"") + c.search + "\"");
            EXPECT_EQ (order (arrangement.arrange (library)), c.expected);
        }
    }
}
