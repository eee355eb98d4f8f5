#include "firmware/FirmwareUpdateFlow.h"

#include "firmware/FirmwareProgressWindow.h"

const juce::String FirmwareUpdateFlow::quitDuringUpdateText { "A firmware update is running. Quit anyway? "
                                                              "The controller will stay in update mode." };

FirmwareUpdateFlow::FirmwareUpdateFlow (Host& hostToUse, hid::HidLayer& layerToUse, BootloaderOwnership& ownershipToUse)
    : host (hostToUse), layer (layerToUse), ownership (ownershipToUse)
{
}

FirmwareUpdateFlow::~FirmwareUpdateFlow()
{
    stop();
}

void FirmwareUpdateFlow::stop()
{
    progressWindow.reset();
    task.reset();
}

bool FirmwareUpdateFlow::mayQuit()
{
    // A chosen image waiting for the next poll to start is an update under way:
    // the controller has been told to restart into its bootloader.
    const auto writesImage = updatePending || (task != nullptr && task->writesImage());
    if (! writesImage)
        return true;

    // A second close request while the question is open changes nothing.
    if (askingToQuit)
        return false;

    const juce::ScopedValueSetter<bool> asking (askingToQuit, true);
    return host.ask ("Quit", quitDuringUpdateText, "Quit", "Cancel");
}

void FirmwareUpdateFlow::selectImage()
{
    if (task != nullptr || updatePending)
        return;

    // Choose and check first: a cancelled chooser or a bad file must not leave
    // the controller stranded in its bootloader.
    const auto file = host.chooseFileToOpen ("Select firmware to upload...", "*.img");

    if (file == juce::File())
        return;

    FirmwareImage chosen;
    const auto loaded = FirmwareImage::load (file, chosen);

    if (loaded.failed())
    {
        host.showMessage ("Firmware update", "\"" + file.getFileName() + "\" cannot be used as firmware. "
                                                 + loaded.getErrorMessage());
        return;
    }

    if (! layer.isBootloaderPresent())
    {
        if (! host.canSend())
        {
            host.showMessage ("Firmware update", "The controller is not connected. Connect it and try again.");
            return;
        }

        host.requestUpdateMode();
        ownership.restartRequested (layer.listBootloaderPaths());
        layer.setOtherDevices (ownership.others());
    }

    image = std::move (chosen);
    imagePath = file.getFullPathName();
    updatePending = true;
}

void FirmwareUpdateFlow::startPendingUpdate()
{
    if (! updatePending)
        return;

    updatePending = false;

    const auto name = imagePath.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);

    if (name.isEmpty() || image.isEmpty())
    {
        image = {};
        return;
    }

    launch (std::make_unique<FirmwareTask> (layer, std::move (image)));
    image = {};
}

void FirmwareUpdateFlow::leaveUpdateMode()
{
    if (task != nullptr || updatePending)
        return;

    launch (std::make_unique<FirmwareTask> (layer));
}

void FirmwareUpdateFlow::launch (std::unique_ptr<FirmwareTask> newTask)
{
    host.firmwareTaskStarting();

    returnWatch.stop();
    task = std::move (newTask);
    task->onComplete = [this] (const FirmwareUpdateOutcome& outcome) { finish (outcome); };
    task->start();

    // Not modal-blocking: the host's poll goes on showing the state while the worker runs.
    if (showProgressWindow)
        progressWindow = std::make_unique<FirmwareProgressWindow> (*task);
}

void FirmwareUpdateFlow::finish (const FirmwareUpdateOutcome& outcome)
{
    // Called from inside the task's own callback, which allows deleting it.
    stop();

    // A bootloader that appears from now on was not asked for.
    ownership.restartOver();

    if (outcome.succeeded())
        returnWatch.start (outcome.kind, juce::Time::getMillisecondCounter());
    else
        tellLater (outcome.message);
}

void FirmwareUpdateFlow::checkReturn (bool controllerReported, const juce::String& versionText, bool bootloaderPresent)
{
    if (auto message = returnWatch.check (juce::Time::getMillisecondCounter(), controllerReported, versionText,
                                          bootloaderPresent))
        tellLater (*message);
}

void FirmwareUpdateFlow::tellLater (const juce::String& text)
{
    // From the message loop: a modal box inside the poll's timer callback would
    // let that timer fire again inside it.
    juce::MessageManager::callAsync ([weakThis = juce::WeakReference<FirmwareUpdateFlow> (this), text]
    {
        if (auto* flow = weakThis.get())
            flow->host.showMessage ("Firmware update", text);
    });
}
