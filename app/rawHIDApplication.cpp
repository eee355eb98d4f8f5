#include "app/rawHIDApplication.h"
#include "app/MainComponent.h"
#include "widgets/Theme.h"

rawHIDApplication::rawHIDApplication (std::unique_ptr<Platform> platformToUse)
    : platform (std::move (platformToUse))
{
}

rawHIDApplication::~rawHIDApplication() = default;

const juce::String rawHIDApplication::getApplicationName()    { return "Quorvelium"; }
const juce::String rawHIDApplication::getApplicationVersion() { return QUORVELIUM_VERSION; }
bool rawHIDApplication::moreThanOneInstanceAllowed()          { return true; }

void rawHIDApplication::initialise (const juce::String&)
{
    // The version in the title bar tells users which release they run.
    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " " + getApplicationVersion(), *platform);

    if (WineRepaintFlush::isRunningUnderWine())
        wineRepaintFlush = std::make_unique<WineRepaintFlush>();

   #if JUCE_LINUX || JUCE_BSD
    strandedX11Events = std::make_unique<StrandedX11Events>();
   #endif
}

void rawHIDApplication::shutdown()
{
    wineRepaintFlush = nullptr;
    strandedX11Events = nullptr;
    mainWindow = nullptr;
}

void rawHIDApplication::anotherInstanceStarted (const juce::String&)
{
}

void rawHIDApplication::systemRequestedQuit()
{
    // Whatever runs stops when the window is destroyed after the loop ends;
    // only a firmware update is worth a question first.
    if (mainWindow != nullptr)
        if (auto* main = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
            if (! main->mayQuit())
                return;

    quit();
}

rawHIDApplication::MainWindow::MainWindow (const juce::String& name, Platform& platform)
    : juce::DocumentWindow (name,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    // The window passes the focus on to its first control, so Tab starts there.
    setWantsKeyboardFocus (false);
    setContentOwned (new MainComponent (platform), true);
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setIcon (Theme::applicationIcon());
    setVisible (true);
}

void rawHIDApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
