/*
 * Builds the bootloader's output reports as zero-filled arrays with report number 0 first, and
 * recognises the restart command by comparing whole reports.
 */
#include "firmware/BootloaderReport.h"

#include <algorithm>
#include <cstring>

BootloaderReport::Bytes BootloaderReport::data (const void* record, size_t size)
{
    Bytes report {};
    // Offset 1 skips the report number; a larger size is cut to one record.
    std::memcpy (report.data() + 1, record, std::min (size, recordSize));
    return report;
}

BootloaderReport::Bytes BootloaderReport::restartCommand()
{
    Bytes report {};
    report[1] = report[2] = report[3] = 0xFF;
    return report;
}

bool BootloaderReport::isRestartCommand (const std::uint8_t* report)
{
    const auto restart = restartCommand();
    return std::memcmp (report, restart.data(), reportSize) == 0;
}
