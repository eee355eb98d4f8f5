#pragma once

#include "firmware/BootloaderReport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The record format of the virtual controller's firmware images. Each record
// (BootloaderReport::recordSize, 1088 bytes) carries its own header and
// checksum so that the virtual bootloader can check every record as it
// arrives and the whole image at the restart:
//
//   0   4     "QVFW"
//   4   4     record index, little-endian
//   8   4     number of records in the image, little-endian
//   12  16    firmware version text, zero-padded
//   28  1056  code bytes
//   1084 4    CRC-32 (IEEE) of bytes 0 to 1083, little-endian
//
// Plain C++ without JUCE, so that the build's image tool can use it too. Any thread.
class VirtualFirmwareImage
{
public:
    static constexpr size_t versionSize = 16;
    static constexpr size_t codeOffset = 28;
    static constexpr size_t codeSize = BootloaderReport::recordSize - codeOffset - 4;

    using Record = std::array<std::uint8_t, BootloaderReport::recordSize>;

    struct Header
    {
        std::uint32_t index = 0;
        std::uint32_t count = 0;
        std::string version;
    };

    // A whole image of `count` records with deterministic code bytes.
    static std::vector<std::uint8_t> build (const std::string& version, std::uint32_t count, std::uint32_t seed = 1);

    static Record makeRecord (std::uint32_t index, std::uint32_t count, const std::string& version,
                              const std::uint8_t* code, size_t codeLength);

    // The header of a record whose magic and checksum are right; nothing otherwise.
    static std::optional<Header> readRecord (const std::uint8_t* record);

    static std::uint32_t crc32 (const std::uint8_t* data, size_t size);
};
