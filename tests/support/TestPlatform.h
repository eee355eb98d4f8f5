#pragma once

#include "app/Platform.h"
#include "tests/support/ScriptedUserDialogs.h"

// A platform over whatever port system a test provides; its dialogs answer
// from the queues the test fills.
class TestPlatform : public Platform
{
public:
    explicit TestPlatform (MidiPortSystem& portsToUse) : ports (portsToUse) {}
    MidiPortSystem& getMidiPorts() override { return ports; }
    UserDialogs& getDialogs() override      { return dialogs; }

    ScriptedUserDialogs dialogs;

private:
    MidiPortSystem& ports;
};
