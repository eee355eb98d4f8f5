#pragma once

// The application's own time per firmware record (everything outside the device's
// writes), against an instant virtual bootloader, for a 1 MiB image.
void benchmarkFirmwareRecords();
