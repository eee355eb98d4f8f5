#include "app/rawHIDApplication.h"
#include "emulator/DemoPlatform.h"
#include "emulator/ScreenReport.h"

#include <iostream>

// The application, running against the virtual controller. --max-traffic makes
// the controller play as fast as it can; --log-rate N and --notice-rate N make it
// log N lines and announce N changes a second. For tests that cannot read the window
// otherwise: --report-screen prints what the window shows (see ScreenReport),
// --unplugged starts without the controller.
class DemoApplication : public rawHIDApplication
{
public:
    DemoApplication()
        : rawHIDApplication (makePlatform())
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

    // The number after the option; 0 when it is missing or not a number.
    static int optionValue (const juce::String& option)
    {
        const auto parameters = getCommandLineParameterArray();
        const auto index = parameters.indexOf (option);
        const auto value = index >= 0 ? parameters[index + 1] : juce::String();
        return value.isNotEmpty() && value.length() <= 7 && value.containsOnly ("0123456789") ? juce::jlimit (0, 1000000, value.getIntValue()) : 0;
    }

    static std::unique_ptr<DemoPlatform> makePlatform()
    {
        auto platform = std::make_unique<DemoPlatform> (hasOption ("--max-traffic"), ! hasOption ("--unplugged"));
        platform->getController().setLogRate (optionValue ("--log-rate"));
        platform->getController().setChangeNoticeRate (optionValue ("--notice-rate"));
        return platform;
    }

    std::unique_ptr<ScreenReport> screenReport;
};

START_JUCE_APPLICATION (DemoApplication)
