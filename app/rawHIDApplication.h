#pragma once

#include "app/AppSettings.h"
#include "app/DisplayScaleMenu.h"
#include "app/Platform.h"
#include "app/StrandedX11Events.h"
#include "app/WineRepaintFlush.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The application object (the app's, whatever transport it speaks). Each
// executable chooses the platform it runs on and the settings file it keeps
// (the demo and the tests never the user's). It owns the settings, which
// outlive the window.
class rawHIDApplication : public juce::JUCEApplication
{
public:
    explicit rawHIDApplication (std::unique_ptr<Platform> platformToUse,
                                const juce::File& settingsFile = AppSettings::defaultFile());
    ~rawHIDApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        // Takes the kept place and size when they are still on a screen.
        MainWindow (const juce::String& name, Platform& platform, AppSettings& settings);
        void closeButtonPressed() override;

    private:
        DisplayScaleMenu scaleMenu;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    void keepWindowPlace();

    std::unique_ptr<Platform> platform;
    juce::File settingsFile;
    std::unique_ptr<AppSettings> settings;   // read once the app starts; outlives the window
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<WineRepaintFlush> wineRepaintFlush;
    std::unique_ptr<StrandedX11Events> strandedX11Events;
};
