#pragma once

#include "app/Platform.h"
#include "emulator/VirtualBootloader.h"
#include "tests/support/ScriptedUserDialogs.h"

// A platform over whatever port system a test provides; its dialogs answer
// from the queues the test fills. Its HID devices are the test's, or else a
// virtual bootloader that stays absent unless the test makes it appear.
class TestPlatform : public Platform
{
public:
    explicit TestPlatform (MidiPortSystem& portsToUse) : ports (portsToUse), hidDevices (&bootloader) {}
    TestPlatform (MidiPortSystem& portsToUse, hid::HidSystem& hidToUse) : ports (portsToUse), hidDevices (&hidToUse) {}

    MidiPortSystem& getMidiPorts() override   { return ports; }
    UserDialogs& getDialogs() override        { return dialogs; }
    hid::HidSystem& getHidDevices() override  { return *hidDevices; }

    ScriptedUserDialogs dialogs;
    VirtualBootloader bootloader;

private:
    MidiPortSystem& ports;
    hid::HidSystem* hidDevices;
};
