#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Puts output reports back together from what a USB HID gadget's reads return:
// a report longer than the endpoint's packets arrives in packet-sized pieces.
// A piece that comes after a long silence cannot belong to the same report (a
// host sends a report's packets back to back), so what was collected before it
// is dropped: that is what an unplug in the middle of a report leaves. Only
// silence the reader heard counts, not the time between its reads: a reader
// that was not scheduled for a while finds the rest of the report waiting and
// must not take its own pause for the host's. Plain C++; one thread at a time.
class HidReportAssembler
{
public:
    HidReportAssembler (size_t reportSize, std::uint32_t gapMilliseconds);

    // The reader waited this long and nothing came.
    void heardNothingFor (std::uint32_t milliseconds);

    // The reports the piece completes, oldest first.
    std::vector<std::vector<std::uint8_t>> add (const std::uint8_t* data, size_t size);

    // Drops a report begun.
    void reset() { pending.clear(); }

    size_t getPendingBytes() const noexcept { return pending.size(); }
    std::uint64_t getDroppedBytes() const noexcept { return droppedBytes; }

private:
    const size_t reportSize;
    const std::uint32_t gapMilliseconds;
    std::vector<std::uint8_t> pending;
    std::uint64_t silenceMilliseconds = 0; // heard since the last piece
    std::uint64_t droppedBytes = 0;
};
