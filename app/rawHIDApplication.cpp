#include "app/rawHIDApplication.h"
#include "app/MainComponent.h"
#include "widgets/Theme.h"

#include <iostream>

rawHIDApplication::rawHIDApplication (std::unique_ptr<Platform> platformToUse, const juce::File& fileOfSettings)
    : platform (std::move (platformToUse)),
      settingsFile (fileOfSettings)
{
}

rawHIDApplication::~rawHIDApplication() = default;

const juce::String rawHIDApplication::getApplicationName()    { return "Quorvelium"; }
const juce::String rawHIDApplication::getApplicationVersion() { return QUORVELIUM_VERSION; }
bool rawHIDApplication::moreThanOneInstanceAllowed()          { return true; }

void rawHIDApplication::initialise (const juce::String&)
{
    settings = std::make_unique<AppSettings> (settingsFile);
    // Before the window opens, so it opens at the size it keeps.
    DisplayScaleMenu::apply (*settings);

    // The version in the title bar tells users which release they run.
    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " " + getApplicationVersion(), *platform, *settings);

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
    keepWindowPlace();
    mainWindow = nullptr;
}

void rawHIDApplication::keepWindowPlace()
{
    if (mainWindow == nullptr || settings == nullptr || mainWindow->isMinimised())
        return;

    settings->setWindowBounds (mainWindow->getBounds());
    // The app is on its way out: no dialog any more, only the reason.
    if (const auto saved = settings->save(); saved.failed())
        std::cerr << saved.getErrorMessage() << std::endl;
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

rawHIDApplication::MainWindow::MainWindow (const juce::String& name, Platform& platform, AppSettings& settings)
    : juce::DocumentWindow (name,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons),
      scaleMenu (settings, platform.getDialogs())
{
    setUsingNativeTitleBar (true);
    // The window passes the focus on to its first control, so Tab starts there.
    setWantsKeyboardFocus (false);
    auto* main = new MainComponent (platform);
    main->onViewMenu = [this, main] { scaleMenu.show (main->getViewButton()); };

    // The library folder the user chose last; the platform's own until then.
    if (settings.hasChosenLibraryFolder())
        main->getLibraryFolder().setFolder (settings.getLibraryFolder());
    main->getLibraryFlow().onFolderChanged = [&settings, &platform] (const juce::File& folder)
    {
        settings.setLibraryFolder (folder);
        if (const auto saved = settings.save(); saved.failed())
            platform.getDialogs().showMessage (LibraryFlow::folderTitle,
                                               "The library shows this folder until the app closes. " + saved.getErrorMessage());
    };
    setContentOwned (main, true);
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());

    if (const auto kept = settings.getWindowBounds())
    {
        juce::Array<juce::Rectangle<int>> screens;
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            screens.add (display.userArea);

        if (const auto place = AppSettings::placeOnScreens (*kept, screens))
            setBounds (*place);
    }
    setIcon (Theme::applicationIcon());
    setVisible (true);
}

void rawHIDApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
