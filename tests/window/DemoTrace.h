#pragma once

#include "snapshots/SnapshotList.h"
#include "tests/window/TestProcess.h"

#include <optional>
#include <vector>

// The demo's protocol trace on its standard output (see ProtocolTrace): the
// conversation with the virtual controller, with --trace-store what the
// controller holds, and with --trace-times when each line was written on the
// machine's millisecond counter. Test thread only.
class DemoTrace
{
public:
    explicit DemoTrace (const TestProcess& process) : demo (process) {}

    int count (const juce::String& prefix) const;
    bool waitForCount (const juce::String& prefix, int atLeast, int timeoutMilliseconds) const;

    // The controller's snapshot store as its last "store" line gives it; nothing before the first.
    std::optional<SnapshotList> lastStore() const;
    // Every store the "store" lines give, in order (a line that does not parse is left out).
    std::vector<SnapshotList> stores() const;

    // When the first line with the prefix was written (needs --trace-times).
    std::optional<juce::uint32> firstTime (const juce::String& prefix) const;

    juce::String text() const { return demo.readStandardOutput(); }

private:
    const TestProcess& demo;
};
