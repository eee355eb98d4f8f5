/*
 * Holds the listed entries in a vector, with a map from file name to index, and applies the
 * listing's deliveries on the message thread, telling listeners once per apply() call when
 * anything changed. An arrival replaces the entry of its name or is appended; a removal moves the
 * last entry into the gap so vector and map stay in step; a pass end sets the flags.
 */
#include "library/LibraryList.h"
#include "device/ListenerCalls.h"

const LibraryEntry* LibraryList::find (const juce::String& fileName) const
{
    const auto found = indexByName.find (fileName);
    // The pointer points into entries and holds only until the next apply() or reset().
    return found != indexByName.end() ? &entries[found->second] : nullptr;
}

void LibraryList::reset (const juce::File& newFolder)
{
    folder = newFolder;
    entries.clear();
    indexByName.clear();
    // The flags are cleared so the view shows the folder as being read until a pass ends.
    complete = truncated = folderMissing = false;
    callListeners (listeners, [] (Listener& l) { l.libraryChanged(); });
}

void LibraryList::apply (const Changes& changes)
{
    if (applyQuietly (changes))
        callListeners (listeners, [] (Listener& l) { l.libraryChanged(); });
}

void LibraryList::apply (const std::vector<Changes>& deliveries)
{
    bool changed = false;
    for (const auto& changes : deliveries)
        changed = applyQuietly (changes) || changed;

    if (changed)
        callListeners (listeners, [] (Listener& l) { l.libraryChanged(); });
}

bool LibraryList::applyQuietly (const Changes& changes)
{
    bool changed = false;

    for (const auto& entry : changes.arrived)
    {
        const auto name = entry.file.getFileName();
        if (const auto found = indexByName.find (name); found != indexByName.end())
        {
            // The whole entry is replaced, so a reading row becomes the read one.
            entries[found->second] = entry;
        }
        else
        {
            indexByName.emplace (name, entries.size());
            entries.push_back (entry);
        }
        changed = true;
    }

    for (const auto& name : changes.removed)
    {
        const auto found = indexByName.find (name);
        // A name the list does not hold is ignored, as when it is removed twice.
        if (found == indexByName.end())
            continue;

        // The last entry takes the removed one's place.
        const auto index = found->second;
        indexByName.erase (found);
        // Example: entries a, b, c, removing a: c moves to index 0 and the map points c at 0, then
        // the last slot is dropped; removing c alone just pops.
        if (index != entries.size() - 1)
        {
            entries[index] = std::move (entries.back());
            indexByName[entries[index].file.getFileName()] = index;
        }
        entries.pop_back();
        changed = true;
    }

    // The first pass end is always announced; later ones only when truncation or the missing
    // folder changed.
    if (changes.passEnded
        && (! complete || truncated != changes.truncated || folderMissing != changes.folderMissing))
    {
        complete = true;
        truncated = changes.truncated;
        folderMissing = changes.folderMissing;
        changed = true;
    }

    return changed;
}
