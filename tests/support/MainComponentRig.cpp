/*
 * Builds the main component inside a headless window with polling stopped, so the test drives each
 * poll itself; stop() destroys the window before the component it references.
 */
#include "tests/support/MainComponentRig.h"
#include "tests/support/MessagePump.h"

void MainComponentRig::start()
{
    folder.createDirectory();
    main = std::make_unique<MainComponent> (platform);
    main->getSession().stopPolling();
    window = std::make_unique<HeadlessWindow> (*main);
}

void MainComponentRig::plugIn()
{
    ports.plugIn (controller);
    main->getSession().poll();
}

bool MainComponentRig::settle()
{
    for (int i = 0; i < 3; ++i)
    {
        // Each round waits up to 5 s for the plugged-in controller to go idle, then pumps
        // messages.
        if (ports.isPluggedIn() && ! controller.waitUntilIdle (5000))
            return false;
        MessagePump::runFor (30);
    }
    return true;
}

void MainComponentRig::stop()
{
    // Returns early when nothing was started, so a second stop() does nothing.
    if (main == nullptr && window == nullptr && ! folder.exists())
        return;

    window.reset();
    main.reset();
    ports.unplug();
    MessagePump::runFor (10);
    folder.deleteRecursively();
}
