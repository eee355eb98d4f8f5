#include "app/rawHIDApplication.h"
#include "emulator/DemoPlatform.h"
#include "emulator/ScreenReport.h"

#include <iostream>

// The application, running against the virtual controller. --max-traffic makes
// the controller play as fast as it can. For tests that cannot read the window
// otherwise: --report-screen prints what the window shows (see ScreenReport),
// --unplugged starts without the controller.
class DemoApplication : public rawHIDApplication
{
public:
    DemoApplication()
        : rawHIDApplication (std::make_unique<DemoPlatform> (hasOption ("--max-traffic"), ! hasOption ("--unplugged")))
    {
    }

    void initialise (const juce::String& commandLine) override
    {
        rawHIDApplication::initialise (commandLine);

        if (hasOption ("--report-screen"))
            screenReport = std::make_unique<ScreenReport> ([] (const juce::String& block)
                                                           { std::cout << (block + "\n") << std::flush; });
    }

    void shutdown() override
    {
        screenReport = nullptr;
        rawHIDApplication::shutdown();
    }

private:
    static bool hasOption (const juce::String& option)
    {
        return getCommandLineParameterArray().contains (option);
    }

    std::unique_ptr<ScreenReport> screenReport;
};

START_JUCE_APPLICATION (DemoApplication)
