/*
 * Lists the library folder on a low-priority thread of its own and hands what it finds to the
 * message thread. run() takes the folder and generation under the lock, forgets its stamps when
 * the generation has moved, and calls listOnce(), which delivers the new or changed files' rows
 * first, then their read contents in batches, then a pass-ended delivery. deliver() queues each
 * batch under the lock and triggers an async update. handleAsyncUpdate() takes the whole queue and
 * applies it to the list in one call. setFolder() bumps the generation, so the running pass stops
 * and its batches are refused.
 */
#include "library/LibraryFolder.h"
#include "library/LibraryEntryReader.h"

#include <set>

LibraryFolder::LibraryFolder (const juce::File& folder)
    : juce::Thread ("Library listing"),
      folderToList (folder)
{
    // The list holds the folder, empty, from the start, so getFolder() answers before start() is
    // called.
    list.reset (folder);
}

LibraryFolder::~LibraryFolder()
{
    // The thread must have ended, and no update be queued, before the list, lock and queue it uses
    // are destroyed.
    stop();
}

juce::File LibraryFolder::defaultLocation()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Quorvelium");
}

void LibraryFolder::start()
{
    if (started)
        return;

    started = true;
    startThread (juce::Thread::Priority::low);
}

void LibraryFolder::setFolder (const juce::File& folder)
{
    {
        const juce::ScopedLock sl (lock);
        folderToList = folder;
        // A new generation makes superseded() end the running pass and deliver() refuse its
        // batches; clearing pending drops those already queued.
        ++generation;
        pending.clear();
    }

    cancelPendingUpdate();
    // The old folder's rows go at once, on this thread, before the new pass delivers anything.
    list.reset (folder);
    // Wakes the thread from its wait so the new folder is listed now, not after rescanIntervalMs.
    notify();
}

void LibraryFolder::rescanNow()
{
    notify();
}

void LibraryFolder::stop()
{
    // The exit signal alone would leave the thread in wait() for up to rescanIntervalMs; notify()
    // wakes it.
    signalThreadShouldExit();
    notify();
    // Each file read is bounded, and the thread looks for the signal between files.
    stopThread (10000);
    cancelPendingUpdate();
}

void LibraryFolder::run()
{
    while (! threadShouldExit())
    {
        juce::File folder;
        int current = 0;
        {
            // Copied together under the lock so a pass works on one folder and the generation that
            // belongs to it.
            const juce::ScopedLock sl (lock);
            folder = folderToList;
            current = generation;
        }

        // known describes the last folder listed; clearing it after setFolder() makes every file
        // of the new folder new, so each is read.
        if (current != knownGeneration)
        {
            known.clear();
            knownGeneration = current;
        }

        listOnce (folder, current);
        wait (rescanIntervalMs);
    }
}

bool LibraryFolder::superseded (int listed)
{
    // True on exit, or when setFolder() has moved the generation past the one this pass started
    // with.
    if (threadShouldExit())
        return true;

    const juce::ScopedLock sl (lock);
    return listed != generation;
}

void LibraryFolder::listOnce (const juce::File& folder, int listed)
{
    Delivery batch { listed, {} };
    auto batchStart = juce::Time::getMillisecondCounterHiRes();

    // Every known name is reported removed and the pass ends at once, flagged missing, so the view
    // can say why the list is empty.
    if (! folder.isDirectory())
    {
        for (const auto& [name, stamp] : known)
            batch.changes.removed.add (name);
        known.clear();
        batch.changes.passEnded = true;
        batch.changes.folderMissing = true;
        deliver (std::move (batch));
        return;
    }

    // First the names, sizes and times alone, which the system gives at
    // once: every row shows (its contents still being read) long before the
    // files themselves are read.
    std::set<juce::String> seen;
    std::vector<LibraryEntry> toRead;
    bool truncated = false;

    for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        // Checked before each entry, so a huge folder's pass ends soon after setFolder() or
        // stop().
        if (superseded (listed))
            return;

        LibraryEntry entry;
        entry.file = item.getFile();
        // Hidden files and files kindOf() rejects are skipped and do not count toward
        // maximumFiles.
        if (item.isHidden() || ! LibraryEntry::kindOf (entry.file, entry.kind))
            continue;

        // With maximumFiles 20000, the 20001st recognised file ends the loop; files past it are
        // not in seen, so their known entries are reported removed below.
        if (static_cast<int> (seen.size()) >= maximumFiles)
        {
            truncated = true;
            break;
        }

        const auto name = entry.file.getFileName();
        seen.insert (name);

        const Stamp stamp { item.getFileSize(), item.getModificationTime().toMilliseconds() };
        // Same size and time in milliseconds: the file is not read again, so a rescan of an
        // unchanged folder delivers only removals and the pass end.
        if (auto found = known.find (name); found != known.end() && found->second == stamp)
            continue;

        // The stamp is kept now, so on the next rescan the file is read again only if its size or
        // time has changed.
        known[name] = stamp;
        entry.size = stamp.size;
        entry.modified = item.getModificationTime();
        entry.state = LibraryEntry::State::reading;
        toRead.push_back (entry);
    }

    // A known name not seen in this pass has gone: it is reported removed and forgotten.
    for (auto it = known.begin(); it != known.end();)
    {
        if (seen.count (it->first) == 0)
        {
            batch.changes.removed.add (it->first);
            it = known.erase (it);
        }
        else
        {
            ++it;
        }
    }

    batch.changes.arrived = toRead;
    // The first delivery carries the rows still "reading" plus the removals; the exchange leaves a
    // fresh batch for the contents.
    deliver (std::exchange (batch, Delivery { listed, {} }));

    // Then what each new or changed file holds.
    for (const auto& unread : toRead)
    {
        if (superseded (listed))
            return;

        // The read entry replaces the reading row, because the list matches arrivals by file name.
        batch.changes.arrived.push_back (LibraryEntryReader::read (unread.file, unread.size, unread.modified));

        // Example: reads of 50 ms each send a batch about every two files; fast reads send one
        // every 1000 files.
        if (batch.changes.arrived.size() >= (size_t) batchEntries
            || juce::Time::getMillisecondCounterHiRes() - batchStart >= batchMs)
        {
            deliver (std::exchange (batch, Delivery { listed, {} }));
            batchStart = juce::Time::getMillisecondCounterHiRes();
        }
    }

    // The last delivery, possibly holding no entries, ends the pass; the truncation is reported
    // only here.
    batch.changes.passEnded = true;
    batch.changes.truncated = truncated;
    deliver (std::move (batch));
}

void LibraryFolder::deliver (Delivery&& delivery)
{
    {
        const juce::ScopedLock sl (lock);
        // Checked under the same lock setFolder() takes, so no stale batch can be queued after it
        // has cleared pending.
        if (delivery.generation != generation)
            return;
        pending.push_back (std::move (delivery));
    }

    // Several deliveries before the message thread gets round to it are handled by one update.
    triggerAsyncUpdate();
}

void LibraryFolder::handleAsyncUpdate()
{
    std::vector<Delivery> arrived;
    int current = 0;
    {
        const juce::ScopedLock sl (lock);
        // The queue is taken whole under the lock; the list is updated outside it.
        arrived.swap (pending);
        current = generation;
    }

    std::vector<LibraryList::Changes> changes;
    for (auto& delivery : arrived)
        if (delivery.generation == current)
            changes.push_back (std::move (delivery.changes));

    // One call for all taken batches, so listeners hear once.
    list.apply (changes);
}
