#pragma once

// How the virtual bootloader misbehaves, for tests: one value, set as a whole
// with VirtualBootloader::setFaults and read back with getFaults. A
// default-made plan is a bootloader that behaves. Not thread-safe; the
// bootloader guards it.
struct BootloaderFaultPlan
{
    bool neverAppears = false;   // the restart into it leaves the controller gone for good
    bool openRefused = false;    // as with a missing access right
    int writesToRefuse = 0;      // the next this many writes are refused, then it takes them again
    int refusedRecord = -1;      // this record is refused at every attempt; -1 for none
    int vanishAfterRecords = -1; // gone after taking that many records; -1 for never
    int writeDelayMs = 0;        // every write takes this much longer
};
