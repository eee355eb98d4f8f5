#include "device/LogLineBuffer.h"

LogLineBuffer::LogLineBuffer (int maximumLines, size_t maximumBytes)
    : maxLines (juce::jmax (1, maximumLines)), maxBytes (juce::jmax ((size_t) maxLineBytes, maximumBytes))
{
}

bool LogLineBuffer::push (juce::uint32 elapsedMs, const juce::uint8* data, int size)
{
    if (data == nullptr)
        size = 0;

    // Copied before taking the lock, so the message thread never waits for an allocation.
    Line line { elapsedMs, std::string (reinterpret_cast<const char*> (data), (size_t) juce::jlimit (0, maxLineBytes, size)) };
    arrived.fetch_add (1, std::memory_order_relaxed);

    std::deque<Line> leaving; // freed outside the lock
    bool wake = false;

    {
        const std::lock_guard<std::mutex> guard (lock);
        waitingBytes += line.text.size();
        waiting.push_back (std::move (line));

        juce::uint64 dropped = 0;
        while ((int) waiting.size() > maxLines || waitingBytes > maxBytes)
        {
            waitingBytes -= waiting.front().text.size();
            leaving.push_back (std::move (waiting.front()));
            waiting.pop_front();
            ++dropped;
        }

        droppedSinceTake += dropped;
        droppedTotal.fetch_add (dropped, std::memory_order_relaxed);
        wake = ! std::exchange (wakePending, true);
    }

    return wake;
}

LogLineBuffer::Taken LogLineBuffer::take()
{
    std::deque<Line> lines;
    Taken taken;

    {
        const std::lock_guard<std::mutex> guard (lock);
        std::swap (lines, waiting);
        waitingBytes = 0;
        taken.dropped = std::exchange (droppedSinceTake, 0);
        wakePending = false;
    }

    taken.lines.reserve (lines.size());
    for (auto& line : lines)
        taken.lines.push_back (std::move (line));

    return taken;
}
