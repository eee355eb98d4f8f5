#pragma once

#include "app/NativeUserDialogs.h"
#include "app/Platform.h"
#include "device/JuceMidiPortSystem.h"
#include "firmware/HidapiSystem.h"

// The real controller, reached through the system's MIDI service, and its
// bootloader through hidapi.
class HardwarePlatform : public Platform
{
public:
    MidiPortSystem& getMidiPorts() override { return midiPorts; }
    UserDialogs& getDialogs() override       { return dialogs; }
    hid::HidSystem& getHidDevices() override { return hidDevices; }

private:
    JuceMidiPortSystem midiPorts;
    NativeUserDialogs dialogs;
    hid::HidapiSystem hidDevices;
};
