#pragma once

#include "app/NativeUserDialogs.h"
#include "app/Platform.h"
#include "device/JuceMidiPortSystem.h"

// The real controller, reached through the system's MIDI service.
class HardwarePlatform : public Platform
{
public:
    MidiPortSystem& getMidiPorts() override { return midiPorts; }
    UserDialogs& getDialogs() override       { return dialogs; }

private:
    JuceMidiPortSystem midiPorts;
    NativeUserDialogs dialogs;
};
