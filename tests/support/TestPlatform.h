#pragma once

#include "app/Platform.h"
#include "emulator/VirtualBootloader.h"
#include "tests/support/ScriptedUserDialogs.h"

// A platform over whatever port system a test provides; its dialogs answer
// from the queues the test fills. Its HID devices are the test's, or else a
// virtual bootloader that stays absent unless the test makes it appear. Its
// library folder is a temporary one, removed with it.
class TestPlatform : public Platform
{
public:
    explicit TestPlatform (MidiPortSystem& portsToUse) : ports (portsToUse), hidDevices (&bootloader) {}
    TestPlatform (MidiPortSystem& portsToUse, hid::HidSystem& hidToUse) : ports (portsToUse), hidDevices (&hidToUse) {}
    ~TestPlatform() override { libraryFolder.deleteRecursively(); }

    MidiPortSystem& getMidiPorts() override   { return ports; }
    UserDialogs& getDialogs() override        { return dialogs; }
    hid::HidSystem& getHidDevices() override  { return *hidDevices; }
    // A temporary one, so nothing a test saves lands in the user's documents; not made here.
    juce::File getDefaultLibraryFolder() override { return libraryFolder; }

    ScriptedUserDialogs dialogs;
    VirtualBootloader bootloader;
    // Named at random: test processes run side by side and none of them makes it until it saves.
    const juce::File libraryFolder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("quorvelium-test-library-" + juce::Uuid().toString()) };

private:
    MidiPortSystem& ports;
    hid::HidSystem* hidDevices;
};
