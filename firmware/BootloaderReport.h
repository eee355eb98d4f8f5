#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The output reports the bootloader takes: report number 0, then either one
// 1088-byte record of the image, unchanged, or the restart command
// FF FF FF followed by zeros. Plain functions; any thread.
class BootloaderReport
{
public:
    static constexpr size_t recordSize = 1088;
    static constexpr size_t reportSize = recordSize + 1;

    using Bytes = std::array<juce::uint8, reportSize>;

    // The record is copied; bytes past `size` (at most recordSize) are zero.
    static Bytes data (const void* record, size_t size);
    static Bytes restartCommand();
    static bool isRestartCommand (const juce::uint8* report);
};
