#pragma once

#include "library/LibraryList.h"

#include <juce_events/juce_events.h>

#include <map>

// The library folder and its listing: owns the list of its presets and backups
// and keeps it up to date from a thread of its own, so a folder of thousands of
// files never holds up the window. Each pass hands over the new and changed
// files' rows at once (names, sizes and times, their contents "reading"), then
// reads the files and hands their contents over in batches as it goes; after
// the first pass the folder is listed
// again every rescanIntervalMs (names, sizes and times only) and only new or
// changed files are read. Setting another folder ends the pass under way;
// destroying the object ends the thread.
// Every public operation is called on the message thread, where the list changes.
class LibraryFolder : private juce::Thread,
                      private juce::AsyncUpdater
{
public:
    static constexpr int rescanIntervalMs = 2000;
    // A folder with more files than this shows the first ones and says so.
    static constexpr int maximumFiles = 20000;
    // A batch goes to the window when it is this large or this old, so rows
    // show as they are read and the message thread arranges them a few times only.
    static constexpr int batchEntries = 1000;
    static constexpr double batchMs = 100.0;

    // Does not list anything until start().
    explicit LibraryFolder (const juce::File& folder);
    ~LibraryFolder() override;

    // "Quorvelium" in the user's documents; not made by asking.
    static juce::File defaultLocation();

    const LibraryList& getList() const noexcept { return list; }
    const juce::File& getFolder() const noexcept { return list.getFolder(); }

    // Starts listing (once; later calls do nothing).
    void start();
    bool isStarted() const noexcept { return started; }

    // Lists another folder from scratch; the pass under way ends.
    void setFolder (const juce::File& folder);

    // Lists the folder again now, rather than at the next interval.
    void rescanNow();

    // Ends the listing for good (the app quits); the list stays as it is.
    void stop();

private:
    struct Stamp
    {
        juce::int64 size = 0;
        juce::int64 modifiedMs = 0;
        bool operator== (const Stamp& other) const { return size == other.size && modifiedMs == other.modifiedMs; }
    };

    struct Delivery
    {
        int generation = 0;
        LibraryList::Changes changes;
    };

    void run() override;
    void handleAsyncUpdate() override;
    void listOnce (const juce::File& folder, int generation);
    bool superseded (int generation);
    void deliver (Delivery&& delivery);

    LibraryList list;
    bool started = false;

    juce::CriticalSection lock;   // guards the three below
    juce::File folderToList;
    int generation = 0;
    std::vector<Delivery> pending;

    // The listing thread's own: what it last found, by file name.
    std::map<juce::String, Stamp> known;
    int knownGeneration = -1;

    JUCE_DECLARE_NON_COPYABLE (LibraryFolder)
};
