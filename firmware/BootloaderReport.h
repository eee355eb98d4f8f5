#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The output reports the bootloader takes: report number 0, then either one
// 1088-byte record of the image, unchanged, or the restart command
// FF FF FF followed by zeros. The one place these sizes are given; plain C++
// without JUCE, so that the build's image tool can use it too. Plain
// functions; any thread.
class BootloaderReport
{
public:
    static constexpr size_t recordSize = 1088;
    static constexpr size_t reportSize = recordSize + 1;

    using Bytes = std::array<std::uint8_t, reportSize>;

    // The record is copied; bytes past `size` (at most recordSize) are zero.
    static Bytes data (const void* record, size_t size);
    static Bytes restartCommand();
    static bool isRestartCommand (const std::uint8_t* report);
};
