#pragma once

#include "app/Platform.h"
#include "app/StrandedX11Events.h"
#include "app/WineRepaintFlush.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The application object (the app's, whatever transport it speaks). Each
// executable chooses the platform it runs on.
class rawHIDApplication : public juce::JUCEApplication
{
public:
    explicit rawHIDApplication (std::unique_ptr<Platform> platformToUse);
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
        MainWindow (const juce::String& name, Platform& platform);
        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<Platform> platform;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<WineRepaintFlush> wineRepaintFlush;
    std::unique_ptr<StrandedX11Events> strandedX11Events;
};
