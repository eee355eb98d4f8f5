/*
 * Builds, seals and checks the fixed-size records of virtual firmware images. makeRecord lays out
 * the magic, index, count, version and code, then writes a CRC-32 over everything before it.
 * readRecord accepts a header only after both the magic and the checksum match. build lays count
 * records end to end, with code bytes from a single seeded sequence.
 */
#include "emulator/VirtualFirmwareImage.h"

#include <algorithm>
#include <cstring>

namespace
{
    const char magic[4] = { 'Q', 'V', 'F', 'W' };

    // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
    void putLittleEndian (std::uint8_t* where, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            where[i] = static_cast<std::uint8_t> (value >> (8 * i));
    }

    std::uint32_t getLittleEndian (const std::uint8_t* where)
    {
        std::uint32_t value = 0;
        // Reads from the last byte down so that byte 0 ends in the low bits, the inverse of
        // putLittleEndian.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | where[i];
        return value;
    }
} // namespace

// Reflected CRC-32 with the IEEE polynomial, one bit at a time and without a table. 0u - (crc & 1)
// is all ones when the low bit is set, which XORs in the polynomial without a branch. An empty
// input yields 0.
std::uint32_t VirtualFirmwareImage::crc32 (const std::uint8_t* data, size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }

    return ~crc;
}

VirtualFirmwareImage::Record VirtualFirmwareImage::makeRecord (std::uint32_t index, std::uint32_t count,
                                                               const std::string& version,
                                                               const std::uint8_t* code, size_t codeLength)
{
    // Zero-initialised, so a short version and short or missing code leave zero padding.
    Record record {};
    std::memcpy (record.data(), magic, sizeof (magic));
    putLittleEndian (record.data() + 4, index);
    putLittleEndian (record.data() + 8, count);
    // A version longer than 16 bytes is cut with no terminator; readRecord's strnlen handles both
    // cases.
    std::memcpy (record.data() + 12, version.data(), std::min (version.size(), versionSize));

    if (code != nullptr)
        std::memcpy (record.data() + codeOffset, code, std::min (codeLength, codeSize));

    // Written last, so the checksum covers every other field in bytes 0 to 1083.
    putLittleEndian (record.data() + BootloaderReport::recordSize - 4, crc32 (record.data(), BootloaderReport::recordSize - 4));
    return record;
}

std::optional<VirtualFirmwareImage::Header> VirtualFirmwareImage::readRecord (const std::uint8_t* record)
{
    if (std::memcmp (record, magic, sizeof (magic)) != 0)
        return std::nullopt;

    if (crc32 (record, BootloaderReport::recordSize - 4) != getLittleEndian (record + BootloaderReport::recordSize - 4))
        return std::nullopt;

    Header header;
    header.index = getLittleEndian (record + 4);
    header.count = getLittleEndian (record + 8);
    const auto* text = reinterpret_cast<const char*> (record + 12);
    header.version.assign (text, strnlen (text, versionSize));
    return header;
}

std::vector<std::uint8_t> VirtualFirmwareImage::build (const std::string& version, std::uint32_t count, std::uint32_t seed)
{
    std::vector<std::uint8_t> image;
    image.reserve (count * BootloaderReport::recordSize);
    std::array<std::uint8_t, codeSize> code {};
    // A zero seed would keep the xorshift at zero forever, so it becomes 1.
    std::uint32_t state = seed == 0 ? 1 : seed;

    for (std::uint32_t index = 0; index < count; ++index)
    {
        // The generator state carries on from record to record, so each record gets different
        // code.
        for (auto& byte : code)
        {
            // xorshift: incompressible-looking code bytes, the same on every build
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<std::uint8_t> (state);
        }

        const auto record = makeRecord (index, count, version, code.data(), code.size());
        image.insert (image.end(), record.begin(), record.end());
    }

    return image;
}
