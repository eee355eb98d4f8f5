/*
 * Answers questions about the demo's protocol trace by reading the process's whole standard output
 * again on each call and scanning its lines. count and waitForCount match line prefixes, with
 * waitForCount polling until the count reaches a number or time runs out. lastStore and stores
 * turn "store" lines into SnapshotList values, and firstTime reads the trailing " @" millisecond
 * stamp.
 */
#include "tests/window/DemoTrace.h"
#include "tests/window/WindowTestSupport.h"

int DemoTrace::count (const juce::String& prefix) const
{
    // Each call reads the whole output so far, so the count covers every line since the process
    // started.
    int n = 0;
    for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
        n += line.startsWith (prefix) ? 1 : 0;
    return n;
}

bool DemoTrace::waitForCount (const juce::String& prefix, int atLeast, int timeoutMilliseconds) const
{
    return WindowTestSupport::waitFor ([&] { return count (prefix) >= atLeast; }, timeoutMilliseconds);
}

namespace
{
    // The list of a "store" line, without the time --trace-times ends it with.
    juce::String storeText (const juce::String& line)
    {
        // For "store X @123" this gives "X"; with no " @", upToLastOccurrenceOf keeps the rest of
        // the line whole.
        return line.fromFirstOccurrenceOf ("store ", false, false).upToLastOccurrenceOf (" @", false, false);
    }
}

std::optional<SnapshotList> DemoTrace::lastStore() const
{
    juce::String last;
    for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
        if (line.startsWith ("store "))
            last = storeText (line);

    SnapshotList store;
    // Only the last store line is parsed, so if it fails the result is nullopt even when earlier
    // lines would have parsed.
    if (last.isEmpty() || ! store.load (last))
        return std::nullopt;
    return store;
}

std::vector<SnapshotList> DemoTrace::stores() const
{
    std::vector<SnapshotList> all;
    for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
    {
        // Declared inside the loop so that each line is parsed into a fresh list.
        SnapshotList store;
        if (line.startsWith ("store ") && store.load (storeText (line)))
            all.push_back (store);
    }
    return all;
}

std::optional<juce::uint32> DemoTrace::firstTime (const juce::String& prefix) const
{
    for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
        if (line.startsWith (prefix))
            if (const auto at = line.fromLastOccurrenceOf (" @", false, false); at.isNotEmpty() && at.containsOnly ("0123456789"))
                return (juce::uint32) at.getLargeIntValue();
    return std::nullopt;
}
