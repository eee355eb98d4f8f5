/*
 * Cuts a byte stream into reports of a fixed size. A piece may finish one report and start the
 * next, and a partial report is dropped when enough silence was reported before the next piece.
 */
#include "emulator/HidReportAssembler.h"

#include <algorithm>

HidReportAssembler::HidReportAssembler (size_t size, std::uint32_t gap)
    : reportSize (size), gapMilliseconds (gap)
{
}

void HidReportAssembler::heardNothingFor (std::uint32_t milliseconds)
{
    silenceMilliseconds += milliseconds;
}

std::vector<std::vector<std::uint8_t>> HidReportAssembler::add (const std::uint8_t* data, size_t size)
{
    // Silence matters only while bytes are held. For example, with a gap of 10, heardNothingFor(6)
    // called twice makes 12, so the held bytes are counted as dropped.
    if (! pending.empty() && silenceMilliseconds >= gapMilliseconds)
    {
        droppedBytes += pending.size();
        pending.clear();
    }

    silenceMilliseconds = 0;
    std::vector<std::vector<std::uint8_t>> complete;

    while (size > 0)
    {
        const auto taken = std::min (size, reportSize - pending.size());
        pending.insert (pending.end(), data, data + taken);
        data += taken;
        size -= taken;

        if (pending.size() == reportSize)
        {
            complete.push_back (std::move (pending));
            pending.clear();
        }
    }

    return complete;
}
