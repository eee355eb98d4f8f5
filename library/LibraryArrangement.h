#pragma once

#include "library/LibraryEntry.h"

#include <vector>

// How the library tab shows the list: which entries its search lets through
// and in what order. A plain value; any thread.
struct LibraryArrangement
{
    // Also the table's column ids.
    enum class Column { name = 1, kind, modified, size, contents };

    Column column = Column::name;
    bool ascending = true;
    juce::String search;   // part of the name, case ignored; empty shows all

    bool shows (const LibraryEntry& entry) const;

    // Whether a comes before b: by the column, then by name and kind, so the
    // order never depends on the order the files were listed in.
    bool before (const LibraryEntry& a, const LibraryEntry& b) const;

    // The entries the search lets through, in order.
    std::vector<LibraryEntry> arrange (const std::vector<LibraryEntry>& entries) const;
};
