#include "emulator/DemoPlatform.h"

#include <iostream>

DemoPlatform::DemoPlatform (bool maximumTraffic)
{
    controller.setMaximumTraffic (maximumTraffic);
    controller.onTrace = [] (const juce::String& line) { std::cout << line << std::endl; };
    portSystem.plugIn (controller);
    controller.setMusicalTraffic (true);
    controller.setPeriodicLogging (true);
}

DemoPlatform::~DemoPlatform()
{
    portSystem.unplug();
}

MidiPortSystem& DemoPlatform::getMidiPorts()
{
    return portSystem;
}

UserDialogs& DemoPlatform::getDialogs()
{
    return dialogs;
}

VirtualController& DemoPlatform::getController()
{
    return controller;
}

VirtualMidiPortSystem& DemoPlatform::getPortSystem()
{
    return portSystem;
}
