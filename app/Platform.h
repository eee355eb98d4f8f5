#pragma once

#include "widgets/UserDialogs.h"
#include "device/MidiPortSystem.h"
#include "firmware/HidSystem.h"
#include "library/LibraryFolder.h"

// What stands between the application and the hardware: the real system's
// services, or the virtual controller of the demo and the tests.
class Platform
{
public:
    virtual ~Platform() = default;
    virtual MidiPortSystem& getMidiPorts() = 0;
    virtual UserDialogs& getDialogs() = 0;
    virtual hid::HidSystem& getHidDevices() = 0; // where the firmware bootloader appears
    // The library folder until the user chooses another; not made by asking.
    virtual juce::File getDefaultLibraryFolder() { return LibraryFolder::defaultLocation(); }
};
