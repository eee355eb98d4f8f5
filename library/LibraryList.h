#pragma once

#include "library/LibraryEntry.h"

#include <unordered_map>
#include <vector>

// What the library folder holds, as far as the listing has read it: one entry
// per preset or backup file, in no particular order (views arrange their own
// copies). Its one writer is LibraryFolder, which fills it from its listing
// thread; everyone else reads it through a const reference. Message thread only.
class LibraryList
{
public:
    // What one delivery of the listing changes.
    struct Changes
    {
        std::vector<LibraryEntry> arrived;   // new files, and files whose size or time changed
        juce::StringArray removed;           // file names that have gone
        bool passEnded = false;              // the listing has been through the whole folder
        bool truncated = false;              // ... and stopped at maximumFiles
        bool folderMissing = false;          // the folder is not there (listed as empty)
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void libraryChanged() = 0;
    };

    const juce::File& getFolder() const noexcept                { return folder; }
    const std::vector<LibraryEntry>& getEntries() const noexcept { return entries; }
    int size() const noexcept                                    { return static_cast<int> (entries.size()); }

    // The entry of that file name (with its extension), or nothing.
    const LibraryEntry* find (const juce::String& fileName) const;

    // Whether the whole folder has been listed at least once since it was set.
    bool isComplete() const noexcept      { return complete; }
    bool isTruncated() const noexcept     { return truncated; }
    bool isFolderMissing() const noexcept { return folderMissing; }

    // Listening changes nothing of the list, so readers holding it const may.
    void addListener (Listener* listener) const    { listeners.add (listener); }
    void removeListener (Listener* listener) const { listeners.remove (listener); }

    // The writer's: an empty list of another folder, announced.
    void reset (const juce::File& newFolder);

    // The writer's: applies the changes, and announces them when anything changed.
    void apply (const Changes& changes);

    // The same for several deliveries in order, announced once: the listing
    // hands over what came meanwhile in one go, so views arrange once.
    void apply (const std::vector<Changes>& deliveries);

private:
    bool applyQuietly (const Changes& changes);

    juce::File folder;
    std::vector<LibraryEntry> entries;
    std::unordered_map<juce::String, size_t> indexByName;
    bool complete = false, truncated = false, folderMissing = false;
    mutable juce::ListenerList<Listener> listeners;
};
