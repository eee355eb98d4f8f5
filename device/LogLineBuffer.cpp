#include "device/LogLineBuffer.h"

LogLineBuffer::LogLineBuffer (int maximumLines, size_t maximumBytes)
    : lines (maximumLines, juce::jmax ((size_t) maxLineBytes, maximumBytes))
{
}

bool LogLineBuffer::push (juce::uint32 elapsedMs, const juce::uint8* data, int size)
{
    if (data == nullptr)
        size = 0;

    // Copied before taking the lock, so the message thread never waits for an allocation.
    Line line { elapsedMs, std::string (reinterpret_cast<const char*> (data), (size_t) juce::jlimit (0, maxLineBytes, size)) };
    const auto bytes = line.text.size();
    return lines.push (std::move (line), bytes);
}

LogLineBuffer::Taken LogLineBuffer::take()
{
    auto taken = lines.take();
    return { std::move (taken.items), taken.dropped };
}
