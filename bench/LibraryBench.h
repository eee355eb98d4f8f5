#pragma once

// The library tab listing a folder of 5,000 generated files (presets, backups,
// foreign files): the time until the whole list shows, the rate, and how late
// a 10 ms timer on the message thread fired meanwhile.
void benchmarkLibrary();
