/*
 * Fills a temporary folder with generated presets, backups, broken or foreign files and unlisted
 * text files. A LibraryFolder then scans it into a LibraryView sized like the tab while a
 * LatenessProbe watches the message thread. It reports when every listed row first appeared, when
 * the scan completed, how many rows had left the reading state, and the rate. It then deletes one
 * preset, rescans and times how soon the list drops by one. The folder is removed only after the
 * view and library are destroyed.
 */
#include "bench/LibraryBench.h"
#include "bench/LatenessProbe.h"
#include "library/LibraryFolder.h"
#include "library/LibraryView.h"
#include "tests/support/MessagePump.h"

#include <cstdio>

namespace
{
    juce::String presetText (int controls)
    {
        juce::StringArray items;
        // With 48 controls, pageId is 1 for ids 1 to 35 and 2 for ids 36 to 48.
        for (int i = 1; i <= controls; ++i)
            items.add ("{\"id\":" + juce::String (i) + ",\"pageId\":" + juce::String (1 + i / 36)
                       + ",\"name\":\"Control " + juce::String (i) + "\",\"color\":\"FF8000\",\"type\":\"knob\"}");
        return "{\"name\":\"Generated\",\"controls\":[" + items.joinIntoString (",") + "]}";
    }

    juce::String backupText (int snapshots)
    {
        juce::StringArray items;
        // Each bank holds 36 slots, so 72 snapshots fill banks 0 and 1, slots 0 to 35.
        for (int i = 0; i < snapshots; ++i)
            items.add ("{\"slot\":" + juce::String (i % 36) + ",\"bankNumber\":" + juce::String (i / 36)
                       + ",\"name\":\"Scene " + juce::String (i) + "\",\"color\":\"00FF80\"}");
        return "[" + items.joinIntoString (",") + "]";
    }
}

void benchmarkLibrary()
{
    constexpr int presets = 3500, backups = 1000, foreign = 500, ignored = 300;
    const auto folder = juce::File::createTempFile ("library-bench");
    folder.createDirectory();

    const auto preset = presetText (48), backup = backupText (72);
    for (int i = 0; i < presets; ++i)
        folder.getChildFile ("Preset " + juce::String (i) + ".qpr").replaceWithText (preset);
    for (int i = 0; i < backups; ++i)
        folder.getChildFile ("Snapshots " + juce::String (i) + ".qsn").replaceWithText (backup);
    // Even indices get .qpr and odd ones .qsn. Every fourth index, which is always even, holds
    // "{broken". So of the 500, 125 presets are broken JSON and the other 375 files are plain
    // text.
    for (int i = 0; i < foreign; ++i)
        folder.getChildFile ("Foreign " + juce::String (i) + (i % 2 == 0 ? ".qpr" : ".qsn")).replaceWithText (i % 4 == 0 ? "{broken" : "plain text");
    for (int i = 0; i < ignored; ++i)
        folder.getChildFile ("Notes " + juce::String (i) + ".txt").replaceWithText ("not listed");

    // The .txt files are left out, so 3500 + 1000 + 500 = 5000 rows are expected.
    constexpr int listed = presets + backups + foreign;
    {
        // The real view on a tab's bounds, so every batch is arranged and shown as in the app.
        LibraryFolder library (folder);
        LibraryView view (library.getList());
        view.setSize (784, 418);
        LatenessProbe lateness;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        double allRows = 0;
        library.start();
        const bool done = MessagePump::runUntil ([&]
        {
            // allRows stays 0 until the view first shows every row, then keeps that time.
            if (allRows == 0 && (int) view.getRows().size() == listed)
                allRows = juce::Time::getMillisecondCounterHiRes() - start;
            return library.getList().isComplete() && (int) view.getRows().size() == listed;
        }, 60000);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

        int read = 0;
        for (const auto& row : view.getRows())
            read += row.state != LibraryEntry::State::reading ? 1 : 0;

        std::printf ("library listing: %d files (%d presets, %d backups, %d foreign; %d others left out): every row shown "
                     "after %.1f ms, every file read (%d) %s after %.3f s, %.0f files/s; message thread at most %.1f ms late\n",
                     listed, presets, backups, foreign, ignored, allRows, read, done ? "and shown" : "NOT shown", seconds,
                     listed / seconds, lateness.worstMs());

        // A rescan that finds nothing new: names, sizes and times only.
        const auto rescanStart = juce::Time::getMillisecondCounterHiRes();
        folder.getChildFile ("Preset 0.qpr").deleteFile();
        library.rescanNow();
        MessagePump::runUntil ([&] { return library.getList().size() == listed - 1; }, 10000);
        std::printf ("library rescan: one file gone of %d, shown after %.1f ms\n", listed,
                     juce::Time::getMillisecondCounterHiRes() - rescanStart);
    }

    folder.deleteRecursively();
}
