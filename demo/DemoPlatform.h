#pragma once

#include "app/Platform.h"
#include "demo/DemoCommandFile.h"
#include "demo/DemoUserDialogs.h"
#include "emulator/VirtualBootloader.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"

// The demo runs the application against a virtual controller that is plugged
// in from the start, plays and logs, and prints the control-port conversation
// to standard output. Started with --max-traffic, the controller's music runs
// at the full speed of its USB port. Its update-mode request brings up the
// virtual bootloader.
class DemoPlatform : public Platform
{
public:
    // With maximumTraffic the controller plays as fast as a full-speed USB port allows.
    // Unplugged, the demo shows what the app shows without a controller.
    // With `timedTrace` every trace line ends in " @" and the system's millisecond
    // counter, which other processes on the machine read the same.
    explicit DemoPlatform (bool maximumTraffic = false, bool controllerPluggedIn = true, bool timedTrace = false);
    ~DemoPlatform() override;

    MidiPortSystem& getMidiPorts() override;
    UserDialogs& getDialogs() override;
    hid::HidSystem& getHidDevices() override;
    juce::File getDefaultLibraryFolder() override;

    // The library folder the demo starts with instead of the user's.
    void setLibraryFolder (const juce::File& folder) { libraryFolder = folder; }

    VirtualController& getController();
    VirtualMidiPortSystem& getPortSystem();
    VirtualBootloader& getBootloader();
    DemoUserDialogs& getDemoDialogs();

    // From now on, lines appended to the file act on the controller (see
    // DemoCommandFile); each is traced as it is done.
    void watchCommandFile (const juce::File& file);

private:
    VirtualController controller;     // declared first: outlives the port system
    VirtualMidiPortSystem portSystem; // unplugs the controller when destroyed
    DemoUserDialogs dialogs;
    VirtualBootloader bootloader;     // after both: detaches from them first
    std::unique_ptr<DemoCommandFile> commandFile; // stopped before all of them
    juce::File libraryFolder;

    JUCE_DECLARE_NON_COPYABLE (DemoPlatform)
};
