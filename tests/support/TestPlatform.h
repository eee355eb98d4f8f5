#pragma once

#include "app/Platform.h"

// A platform over whatever port system a test provides.
class TestPlatform : public Platform
{
public:
    explicit TestPlatform (MidiPortSystem& portsToUse) : ports (portsToUse) {}
    MidiPortSystem& getMidiPorts() override { return ports; }

private:
    MidiPortSystem& ports;
};
