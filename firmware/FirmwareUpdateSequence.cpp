/*
 * Drives the bootloader through an update: wait for it to appear, open it, write each image record
 * with retries inside a time window, then send the restart command. Each step reports progress and
 * status through the Environment, checks shouldStop for cancellation, and returns a
 * FirmwareUpdateOutcome whose kind says where it ended. Once the device has been opened, every
 * exit passes through finish, which disconnects the layer; failures before that return directly.
 */
#include "firmware/FirmwareUpdateSequence.h"

#include "firmware/BootloaderReport.h"

namespace
{
    using Kind = FirmwareUpdateOutcome::Kind;

    // Appended to failures that leave the bootloader running.
    const char* const tryAgain = "The controller stays in update mode: press \"Update\" to try again.";

    // A failedRecord of -1 means no record is at fault.
    FirmwareUpdateOutcome make (Kind kind, const juce::String& message, int failedRecord = -1, int numRecords = 0)
    {
        FirmwareUpdateOutcome outcome;
        outcome.kind = kind;
        outcome.message = message;
        outcome.failedRecord = failedRecord;
        outcome.numRecords = numRecords;
        return outcome;
    }

    // A platform-specific paragraph added to the cannot-open message.
    juce::String accessHint()
    {
       #if JUCE_LINUX
        return "\n\nThis usually means a missing access right to the device. Install the udev rule "
               "50-quorvelium-bootloader.rules (see the README, \"Access to the bootloader on Linux\"), "
               "then unplug the controller and plug it in again.";
       #else
        return "\n\nAnother program may be using the device, or the system denies access to it.";
       #endif
    }
} // namespace

FirmwareUpdateSequence::FirmwareUpdateSequence (hid::HidLayer& layerToUse, Environment& environmentToUse)
    : FirmwareUpdateSequence (layerToUse, environmentToUse, Timing())
{
}

FirmwareUpdateSequence::FirmwareUpdateSequence (hid::HidLayer& layerToUse, Environment& environmentToUse, Timing timingToUse)
    : layer (layerToUse), environment (environmentToUse), timing (timingToUse)
{
}

// For example, since = 0xFFFFFF00 and now = 0x00000100 gives 512 ms, not a huge negative gap.
bool FirmwareUpdateSequence::elapsed (juce::uint32 since, int milliseconds)
{
    // Unsigned difference: right across the counter's wrap.
    return environment.now() - since >= (juce::uint32) milliseconds;
}

std::optional<FirmwareUpdateOutcome> FirmwareUpdateSequence::waitForBootloader()
{
    // A negative value marks progress as unknown for the progress bar.
    environment.setProgress (-1.0);
    environment.setStatus ("Waiting for the controller to enter update mode...");
    const auto start = environment.now();

    for (;;)
    {
        // The stop check follows each sleep and comes before the presence test, so a cancel wins
        // even if the bootloader has just appeared.
        environment.sleep (timing.bootloaderCheckMs);

        if (environment.shouldStop())
            return make (Kind::cancelledWhileWaiting,
                         "The update was cancelled before anything was written to the controller.\n\n"
                         "If the controller enters update mode anyway, press \"Leave update mode\" "
                         "to restart it with its current firmware.");

        if (layer.isBootloaderPresent())
            return std::nullopt;

        // The limit is measured from before the first sleep, so it includes all the sleeps.
        if (elapsed (start, timing.bootloaderTimeLimitMs))
            return make (Kind::bootloaderNotFound,
                         "The controller did not enter update mode. Nothing was written to it.");
    }
}

std::optional<FirmwareUpdateOutcome> FirmwareUpdateSequence::open()
{
    // Whether connect succeeded is read from isConnected, not from the returned connection.
    const auto connection = layer.connect (layer.findBootloader());

    if (! layer.isConnected())
        return make (Kind::cannotOpen,
                     "The controller is in update mode, but its bootloader could not be opened ("
                         + layer.getLastOpenError() + "). Nothing was written to it." + accessHint());

    layer.setBlocking (connection);
    return std::nullopt;
}

FirmwareUpdateOutcome FirmwareUpdateSequence::finish (FirmwareUpdateOutcome outcome)
{
    layer.disconnect();
    return outcome;
}

FirmwareUpdateOutcome FirmwareUpdateSequence::writeImage (const FirmwareImage& image)
{
    // A missing or cancelled bootloader ends the task before anything is opened, so there is
    // nothing to disconnect.
    if (auto failure = waitForBootloader())
        return *failure;

    if (auto failure = open())
        return finish (*failure);

    environment.setStatus ("Writing the firmware...");
    const auto numRecords = image.getNumRecords();
    const auto size = (double) image.getSize();
    // One copy, taken after opening, serves all records; it stays valid until finish disconnects.
    const auto connection = layer.currentConnection();

    for (int index = 0; index < numRecords; ++index)
    {
        const auto recordName = "Record " + juce::String (index + 1) + " of " + juce::String (numRecords);

        // Checked before each record, so a cancel stops between records; failedRecord is then the
        // first record not written.
        if (environment.shouldStop())
            return finish (make (Kind::cancelledWhileWriting,
                                 "The update was cancelled before " + recordName.toLowerCase() + ". " + tryAgain,
                                 index, numRecords));

        const auto report = BootloaderReport::data (image.getRecord (index), BootloaderReport::recordSize);
        const auto t0 = environment.now();
        // The fraction of bytes already sent: with 10 records, index 5 gives 5 × 1088 / 10880 =
        // 0.5.
        environment.setProgress ((double) index * (double) BootloaderReport::recordSize / size);

        // Stays failed if the window allows no attempt at all, for example when recordWindowMs is
        // 0.
        auto result = juce::Result::fail ({});
        bool written = false;

        // Retries the same report until it goes out or recordWindowMs has passed since t0, pausing
        // retryPauseMs between attempts.
        while (! elapsed (t0, timing.recordWindowMs))
        {
            result = connection.write (report.data());

            if (result.wasOk())
            {
                written = true;
                break;
            }

            if (environment.shouldStop())
                return finish (make (Kind::cancelledWhileWriting,
                                     "The update was cancelled while " + recordName.toLowerCase()
                                         + " was being written. " + tryAgain,
                                     index, numRecords));

            environment.sleep (timing.retryPauseMs);
        }

        if (written)
            continue;

        // Going on would leave a gap in what the device received: stop, and no restart.
        if (! layer.isBootloaderPresent())
            return finish (make (Kind::deviceLost,
                                 "The controller disconnected while " + recordName.toLowerCase() + " was being written ("
                                     + result.getErrorMessage() + "). The update was stopped.\n\n"
                                     "Plug the controller in again; if it comes back in update mode, press \"Update\" to try again.",
                                 index, numRecords));

        // The bootloader is still present, so it did not take this record within the window.
        return finish (make (Kind::recordRefused,
                             recordName + " could not be written: " + result.getErrorMessage()
                                 + ". The update was stopped.\n\n" + tryAgain,
                             index, numRecords));
    }

    environment.sleep (timing.restartPauseMs);
    return sendRestart (Kind::written, numRecords);
}

FirmwareUpdateOutcome FirmwareUpdateSequence::leaveUpdateMode()
{
    // Unlike writeImage, this does not wait: the bootloader must already be present.
    environment.setProgress (-1.0);
    environment.setStatus ("Restarting the controller...");

    if (! layer.isBootloaderPresent())
        return make (Kind::bootloaderNotFound, "The controller is not in update mode.");

    if (auto failure = open())
        return finish (*failure);

    return sendRestart (Kind::leftUpdateMode, 0);
}

FirmwareUpdateOutcome FirmwareUpdateSequence::sendRestart (Kind kindOnSuccess, int numRecords)
{
    environment.setStatus ("Restarting the controller...");
    const auto restart = BootloaderReport::restartCommand();
    // Written once, without the retry loop used for records.
    const auto result = layer.currentConnection().write (restart.data());

    if (result.failed())
    {
        // A device may restart before it has acknowledged the command; only one
        // that is still there has refused it.
        environment.sleep (timing.restartSettleMs);

        // If the device has gone after the settle pause, the failed write is taken as a restart
        // and falls through to success.
        if (layer.isBootloaderPresent())
            return finish (make (Kind::restartRefused,
                                 juce::String (kindOnSuccess == Kind::written ? "All records were written, but the"
                                                                              : "The")
                                     + " controller did not take the restart command: " + result.getErrorMessage()
                                     + ".\n\nIt stays in update mode: press \"Leave update mode\" to try again.",
                                 -1, numRecords));
    }

    // The success outcome carries no message, a failedRecord of -1 and the number of records
    // written.
    return finish (make (kindOnSuccess, {}, -1, numRecords));
}
