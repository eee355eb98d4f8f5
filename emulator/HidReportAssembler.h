#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Puts output reports back together from what a USB HID gadget's reads return:
// a report longer than the endpoint's packets arrives in packet-sized pieces.
// A piece that comes long after the one before cannot belong to the same
// report (a host sends a report's packets back to back), so what was collected
// before it is dropped: that is what an unplug in the middle of a report
// leaves. Plain C++; one thread at a time.
class HidReportAssembler
{
public:
    HidReportAssembler (size_t reportSize, std::uint32_t gapMilliseconds);

    // The reports the piece completes, oldest first. `nowMilliseconds` is any
    // steady clock that does not wrap while in use.
    std::vector<std::vector<std::uint8_t>> add (const std::uint8_t* data, size_t size, std::uint64_t nowMilliseconds);

    // Drops a report begun.
    void reset() { pending.clear(); }

    size_t getPendingBytes() const noexcept { return pending.size(); }
    std::uint64_t getDroppedBytes() const noexcept { return droppedBytes; }

private:
    const size_t reportSize;
    const std::uint32_t gapMilliseconds;
    std::vector<std::uint8_t> pending;
    std::uint64_t lastPieceAt = 0;
    std::uint64_t droppedBytes = 0;
};
