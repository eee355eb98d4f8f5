#pragma once

#include <juce_core/juce_core.h>

// How a firmware task ended, with the text the user is told.
struct FirmwareUpdateOutcome
{
    enum class Kind
    {
        written,                // every record and the restart command went out
        leftUpdateMode,         // the restart command went out, no image
        cancelledWhileWaiting,  // nothing was written
        bootloaderNotFound,     // it did not appear within the time limit; nothing was written
        cannotOpen,             // present but could not be opened; nothing was written
        recordRefused,          // stopped at failedRecord; no restart command
        deviceLost,             // the bootloader went away while being written
        cancelledWhileWriting,  // stopped before failedRecord; no restart command
        restartRefused          // the restart command did not go out
    };

    Kind kind = Kind::cancelledWhileWaiting;
    juce::String message;
    int failedRecord = -1; // 0-based
    int numRecords = 0;

    bool succeeded() const noexcept { return kind == Kind::written || kind == Kind::leftUpdateMode; }
};
