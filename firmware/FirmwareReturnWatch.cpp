/*
 * Tracks one wait after a restart command, from start until check returns a message. Every message
 * returned also ends the watch, so each wait yields at most one message.
 */
#include "firmware/FirmwareReturnWatch.h"

void FirmwareReturnWatch::start (FirmwareUpdateOutcome::Kind kindOfTask, juce::uint32 now)
{
    jassert (kindOfTask == FirmwareUpdateOutcome::Kind::written || kindOfTask == FirmwareUpdateOutcome::Kind::leftUpdateMode);
    kind = kindOfTask;
    startTime = now;
    watching = true;
}

std::optional<juce::String> FirmwareReturnWatch::check (juce::uint32 now, bool controllerReported,
                                                        const juce::String& versionText, bool bootloaderPresent)
{
    if (! watching)
        return std::nullopt;

    const bool update = kind == FirmwareUpdateOutcome::Kind::written;

    // A report ends the watch at once, even before the time limit.
    if (controllerReported)
    {
        watching = false;
        return update ? "Firmware updated to " + versionText + "."
                      : "The controller left update mode and runs firmware " + versionText + ".";
    }

    // Unsigned subtraction stays correct across the millisecond counter's wrap; until 10000 ms
    // have passed without a report, keep waiting.
    if (now - startTime < (juce::uint32) timeLimitMs)
        return std::nullopt;

    watching = false;

    // Still in the bootloader after the restart: it did not take the image.
    if (bootloaderPresent)
        return update ? juce::String ("The firmware was written, but the controller stayed in update mode: it did not "
                                      "accept the image. Press \"Update\" to try again with another image.")
                      : juce::String ("The controller stayed in update mode after the restart command.");

    // Timed out with neither the controller's report nor the bootloader seen, so the controller
    // may still be on its way back.
    return update ? juce::String ("Firmware written; waiting for the controller to restart.")
                  : juce::String ("Restart command sent; waiting for the controller to restart.");
}
