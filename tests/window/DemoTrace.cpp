#include "tests/window/DemoTrace.h"
#include "tests/window/WindowTestSupport.h"

int DemoTrace::count (const juce::String& prefix) const
{
    int n = 0;
    for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
        n += line.startsWith (prefix) ? 1 : 0;
    return n;
}

bool DemoTrace::waitForCount (const juce::String& prefix, int atLeast, int timeoutMilliseconds) const
{
    return WindowTestSupport::waitFor ([&] { return count (prefix) >= atLeast; }, timeoutMilliseconds);
}

std::optional<SnapshotList> DemoTrace::lastStore() const
{
    juce::String last;
    for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
        if (line.startsWith ("store "))
            last = line.fromFirstOccurrenceOf ("store ", false, false).upToLastOccurrenceOf (" @", false, false);

    SnapshotList store;
    if (last.isEmpty() || ! store.load (last))
        return std::nullopt;
    return store;
}

std::optional<juce::uint32> DemoTrace::firstTime (const juce::String& prefix) const
{
    for (const auto& line : juce::StringArray::fromLines (demo.readStandardOutput()))
        if (line.startsWith (prefix))
            if (const auto at = line.fromLastOccurrenceOf (" @", false, false); at.isNotEmpty() && at.containsOnly ("0123456789"))
                return (juce::uint32) at.getLargeIntValue();
    return std::nullopt;
}
