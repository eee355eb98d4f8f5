#include "firmware/FirmwareProgressWindow.h"

FirmwareProgressWindow::FirmwareProgressWindow (FirmwareTask& taskToShow)
    : task (taskToShow)
{
    // The look's own alert window with one button, which Escape and Return press too.
    window.reset (juce::LookAndFeel::getDefaultLookAndFeel()
                      .createAlertWindow (task.writesImage() ? "Updating firmware" : "Leaving update mode", {},
                                          TRANS ("Cancel"), {}, {}, juce::MessageBoxIconType::NoIcon, 1, nullptr));
    window->setEscapeKeyCancels (false);
    window->addProgressBarComponent (shownProgress);

    shownProgress = task.getProgress();
    window->setMessage (task.getStatus());
    startTimer (100);
    window->enterModalState();
}

FirmwareProgressWindow::~FirmwareProgressWindow()
{
    stopTimer();

    if (window->isCurrentlyModal (false))
        window->exitModalState (1);

    window->setVisible (false);
}

void FirmwareProgressWindow::timerCallback()
{
    // The button ends the modal state; nothing else does while the task runs.
    if (! window->isCurrentlyModal (false))
    {
        stopTimer();
        window->setVisible (false);
        task.cancel();
        return;
    }

    shownProgress = task.getProgress();
    window->setMessage (task.getStatus());
}
