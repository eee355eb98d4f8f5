/*
 * Filters library entries by search text and orders them by a chosen column. arrange pairs each
 * shown entry with its name once, sorts those pairs by comesBefore, then copies the entries out;
 * before applies the same comparison to two entries directly.
 */
#include "library/LibraryArrangement.h"

#include <algorithm>

namespace
{
    // An entry with its name worked out once, not at every comparison.
    struct Named
    {
        const LibraryEntry* entry;
        juce::String name;
    };

    template <typename T>
    int compareValues (const T& a, const T& b)
    {
        // Three-way result from operator< alone: -1, 0 or 1.
        return a < b ? -1 : (b < a ? 1 : 0);
    }

    int compareBy (LibraryArrangement::Column column, const Named& x, const Named& y)
    {
        using Column = LibraryArrangement::Column;
        const auto& a = *x.entry;
        const auto& b = *y.entry;
        switch (column)
        {
            // Natural order with case ignored: Take 2 comes before Take 10.
            case Column::name:     return x.name.compareNatural (y.name, false);
            case Column::kind:     return compareValues (a.kind, b.kind);
            case Column::modified: return compareValues (a.modified.toMilliseconds(), b.modified.toMilliseconds());
            case Column::size:     return compareValues (a.size, b.size);
            // Contents follows State's declaration order: ok, unreadable, foreign, tooLarge,
            // reading.
            case Column::contents:
                // Readable files by what they hold, then the others by why not.
                if (const auto byState = compareValues (a.state, b.state); byState != 0)
                    return byState;
                return compareValues (a.count, b.count);
        }
        return 0;
    }

    bool comesBefore (const LibraryArrangement& arrangement, const Named& x, const Named& y)
    {
        if (const auto primary = compareBy (arrangement.column, x, y); primary != 0)
            return arrangement.ascending ? primary < 0 : primary > 0;

        if (const auto byName = x.name.compareNatural (y.name, false); byName != 0)
            return byName < 0;
        if (x.entry->kind != y.entry->kind)
            return x.entry->kind < y.entry->kind;
        // Names that differ only in case or in a number's leading zeros.
        return x.entry->file.getFileName() < y.entry->file.getFileName();
    }
}

bool LibraryArrangement::shows (const LibraryEntry& entry) const
{
    const auto wanted = search.trim();
    // Trimmed first, so a search of only spaces shows everything; " kick " matches Big Kick.
    return wanted.isEmpty() || entry.name().containsIgnoreCase (wanted);
}

bool LibraryArrangement::before (const LibraryEntry& a, const LibraryEntry& b) const
{
    return comesBefore (*this, { &a, a.name() }, { &b, b.name() });
}

std::vector<LibraryEntry> LibraryArrangement::arrange (const std::vector<LibraryEntry>& entries) const
{
    std::vector<Named> named;
    named.reserve (entries.size());
    for (const auto& entry : entries)
        if (shows (entry))
            named.push_back ({ &entry, entry.name() });

    // Sorting the pairs moves pointers and names, not whole entries; the pointers stay valid
    // because entries does not change during the call.
    std::sort (named.begin(), named.end(), [this] (const Named& a, const Named& b) { return comesBefore (*this, a, b); });

    std::vector<LibraryEntry> shown;
    shown.reserve (named.size());
    for (const auto& n : named)
        shown.push_back (*n.entry);
    return shown;
}
