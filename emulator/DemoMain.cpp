#include "app/rawHIDApplication.h"
#include "emulator/DemoPlatform.h"

// The application, running against the virtual controller.
class DemoApplication : public rawHIDApplication
{
public:
    DemoApplication()
        : rawHIDApplication (std::make_unique<DemoPlatform> (getCommandLineParameterArray().contains ("--max-traffic")))
    {
    }
};

START_JUCE_APPLICATION (DemoApplication)
