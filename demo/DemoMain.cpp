#include "app/rawHIDApplication.h"
#include "device/JuceMidiPortSystem.h"
#include "demo/DemoPlatform.h"
#include "demo/ScreenReport.h"

#include <iostream>

// The application, running against the virtual controller. --max-traffic makes
// the controller play as fast as it can; --log-rate N and --notice-rate N make it
// log N lines and announce N changes a second. For tests that cannot read the window
// otherwise: --report-screen prints what the window shows (see ScreenReport),
// --unplugged starts without the controller, --trace-times ends each trace line
// with " @" and the system's millisecond counter. For tests of long operations:
// --choose-file=PATH answers every "open" file chooser with that file,
// --choose-folder=PATH every folder chooser with that folder, --confirm=yes or
// --confirm=no every OK / Cancel question, --library=PATH starts with that library folder,
// --answer-delay-ms=N makes the controller answer that much later, and
// --stall-uploads makes it stop reading in the middle of a preset upload, and
// --firmware-write-delay-ms=N makes its bootloader take each record that much later.
// For tests of what the controller holds and does: --trace-store traces its
// whole snapshot list after each snapshot request it handles, and
// --commands=PATH acts on it with the lines appended to that file (see
// DemoCommandFile: plugging it in, its front panel).
// --bootloader-present starts with the virtual bootloader there (beside the
// controller, as another board's would be, or with --unplugged alone).
// --paced-control-port sends the control port's messages as the system's outputs
// do, paced and in pieces, and the trace tells how that stream ended at exit.
// The demo never reads or writes the user's settings: --settings=PATH keeps
// them in that file, and without it they live in a temporary file removed at exit.
class DemoApplication : public rawHIDApplication
{
public:
    DemoApplication() : DemoApplication (std::make_unique<DemoPlatform> (hasOption ("--max-traffic"), ! hasOption ("--unplugged"),
                                                                       hasOption ("--trace-times")),
                                         optionValue ("--settings="))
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

        if (temporarySettings != juce::File())
            temporarySettings.deleteFile();
    }

private:
    DemoApplication (std::unique_ptr<DemoPlatform> demoPlatform, const juce::String& settingsPath)
        : DemoApplication (std::move (demoPlatform), settingsPath,
                           settingsPath.isEmpty() ? juce::File::createTempFile (".settings") : juce::File())
    {
    }

    DemoApplication (std::unique_ptr<DemoPlatform> demoPlatform, const juce::String& settingsPath, const juce::File& temporary)
        : rawHIDApplication (configured (std::move (demoPlatform)),
                             temporary != juce::File() ? temporary
                                                       : juce::File::getCurrentWorkingDirectory().getChildFile (settingsPath)),
          temporarySettings (temporary)
    {
    }

    static std::unique_ptr<DemoPlatform> configured (std::unique_ptr<DemoPlatform> demoPlatform)
    {
        auto& demo = *demoPlatform;
        if (const auto file = optionValue ("--choose-file="); file.isNotEmpty())
            demo.getDemoDialogs().answerOpenChoosersWith (juce::File::getCurrentWorkingDirectory().getChildFile (file));
        if (const auto folder = optionValue ("--choose-folder="); folder.isNotEmpty())
            demo.getDemoDialogs().answerFolderChoosersWith (juce::File::getCurrentWorkingDirectory().getChildFile (folder));
        if (const auto answer = optionValue ("--confirm="); answer == "yes" || answer == "no")
            demo.getDemoDialogs().answerConfirmationsWith (answer == "yes");
        if (const auto folder = optionValue ("--library="); folder.isNotEmpty())
            demo.setLibraryFolder (juce::File::getCurrentWorkingDirectory().getChildFile (folder));

        ControllerFaultPlan faults;
        if (const auto delay = optionValue ("--answer-delay-ms="); delay.isNotEmpty())
            faults.answerDelayMs = juce::jlimit (0, 60000, delay.getIntValue());

        if (hasOption ("--stall-uploads"))
            faults.uploadHandling = ControllerFaultPlan::UploadHandling::stopReading;

        demo.getController().setFaults (faults);

        if (const auto delay = optionValue ("--firmware-write-delay-ms="); delay.isNotEmpty())
        {
            BootloaderFaultPlan slowWrites;
            slowWrites.writeDelayMs = juce::jlimit (0, 60000, delay.getIntValue());
            demo.getBootloader().setFaults (slowWrites);
        }

        demo.getController().setStoreTrace (hasOption ("--trace-store"));

        if (const auto file = optionValue ("--commands="); file.isNotEmpty())
            demo.watchCommandFile (juce::File::getCurrentWorkingDirectory().getChildFile (file));

        if (hasOption ("--bootloader-present"))
            demo.getBootloader().appearNow();

        if (hasOption ("--paced-control-port"))
            demo.getPortSystem().setPacedControlInput (JuceMidiPortSystem::controllerIntakeBytesPerSecond);

        auto traffic = demo.getController().getTraffic();
        traffic.logRate = numberAfter ("--log-rate");
        traffic.changeNoticeRate = numberAfter ("--notice-rate");
        demo.getController().setTraffic (traffic);

        return demoPlatform;
    }

    static bool hasOption (const juce::String& option)
    {
        return getCommandLineParameterArray().contains (option);
    }

    // The number in the argument after the option; 0 when it is missing or not a number.
    static int numberAfter (const juce::String& option)
    {
        const auto parameters = getCommandLineParameterArray();
        const auto index = parameters.indexOf (option);
        const auto value = index >= 0 ? parameters[index + 1] : juce::String();
        return value.isNotEmpty() && value.length() <= 7 && value.containsOnly ("0123456789") ? juce::jlimit (0, 1000000, value.getIntValue()) : 0;
    }

    // The text after the prefix of the first argument that starts with it.
    static juce::String optionValue (const juce::String& prefix)
    {
        for (const auto& argument : getCommandLineParameterArray())
            if (argument.startsWith (prefix))
                return argument.substring (prefix.length());

        return {};
    }

    std::unique_ptr<ScreenReport> screenReport;
    juce::File temporarySettings;   // removed at exit; none when --settings named the file
};

START_JUCE_APPLICATION (DemoApplication)
