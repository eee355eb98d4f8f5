// Writes a firmware image for the virtual controller, in the record format the
// virtual bootloader checks (emulator/VirtualFirmwareImage.h).
//
//   make_sample_firmware OUTPUT VERSION RECORDS [DAMAGED_RECORD]
//
// With DAMAGED_RECORD, one byte of that record is changed after its checksum was
// made, so the bootloader refuses it.

#include "emulator/VirtualFirmwareImage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main (int argc, char* argv[])
{
    if (argc < 4 || argc > 5)
    {
        std::cerr << "usage: " << argv[0] << " OUTPUT VERSION RECORDS [DAMAGED_RECORD]\n";
        return 2;
    }

    const std::string output = argv[1];
    const std::string version = argv[2];
    const long records = std::strtol (argv[3], nullptr, 10);
    const long damaged = argc == 5 ? std::strtol (argv[4], nullptr, 10) : -1;

    if (records <= 0 || records > 15000 || version.empty() || version.size() > VirtualFirmwareImage::versionSize
        || damaged >= records)
    {
        std::cerr << "bad arguments\n";
        return 2;
    }

    auto image = VirtualFirmwareImage::build (version, static_cast<std::uint32_t> (records));

    if (damaged >= 0)
        image[static_cast<size_t> (damaged) * BootloaderReport::recordSize + VirtualFirmwareImage::codeOffset] ^= 0x5A;

    const auto temporary = output + ".part";
    {
        std::ofstream file (temporary, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (image.data()), static_cast<std::streamsize> (image.size()));

        if (! file)
        {
            std::cerr << "cannot write " << temporary << "\n";
            return 1;
        }
    }

    // Whole or not at all: the build must never see half an image.
    if (std::rename (temporary.c_str(), output.c_str()) != 0)
    {
        std::cerr << "cannot write " << output << "\n";
        return 1;
    }

    return 0;
}
