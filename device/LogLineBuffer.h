#pragma once

#include "device/BoundedHandOver.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The hand-over of the controller's log lines from the MIDI input thread to the
// message thread. Bounded in lines and in bytes: when the message thread falls
// behind, the oldest lines make room and are counted as dropped, so a controller
// that logs at full USB speed can neither grow memory nor flood the message queue.
class LogLineBuffer
{
public:
    // More than the log table shows at once: older lines of one batch could not be seen anyway.
    static constexpr int defaultMaxLines = 2000;
    static constexpr size_t defaultMaxBytes = 256 * 1024;
    // Longer lines keep their first bytes only.
    static constexpr int maxLineBytes = 1024;

    struct Line
    {
        juce::uint32 elapsedMs; // arrival, in milliseconds since the link was created
        std::string text;       // the payload's bytes as received (UTF-8 expected, not checked)
    };

    struct Taken
    {
        std::vector<Line> lines; // oldest first
        juce::uint64 dropped = 0; // lines lost since the previous take, all older than `lines`
    };

    explicit LogLineBuffer (int maxLines = defaultMaxLines, size_t maxBytes = defaultMaxBytes);

    // MIDI input thread. True for the first line since the last take: the
    // message thread needs waking then, and only then.
    bool push (juce::uint32 elapsedMs, const juce::uint8* data, int size);

    // Message thread. Everything pushed since the last take.
    Taken take();

    // Any thread: lines pushed and lines dropped since construction.
    juce::uint64 getArrived() const noexcept { return lines.getArrived(); }
    juce::uint64 getDropped() const noexcept { return lines.getDropped(); }

private:
    BoundedHandOver<Line> lines;

    JUCE_DECLARE_NON_COPYABLE (LogLineBuffer)
};
