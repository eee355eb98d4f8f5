/*
 * Builds the platform the demo runs on: one virtual controller, a virtual MIDI port system it can
 * be plugged into, a virtual bootloader that also serves as the HID system, and demo dialogs, each
 * handed out by reference. The constructor configures the controller, plugs it in and attaches the
 * bootloader, and the destructor undoes the last two in reverse order.
 */
#include "emulator/DemoPlatform.h"

#include <iostream>

DemoPlatform::DemoPlatform (bool maximumTraffic, bool controllerPluggedIn)
{
    controller.setMaximumTraffic (maximumTraffic);
    // One write per line, so lines from other threads never land inside it.
    controller.onTrace = [] (const juce::String& line) { std::cout << (line + "\n") << std::flush; };
    // With plugging in skipped, the bootloader is still attached to the controller and the port
    // system.
    if (controllerPluggedIn)
        portSystem.plugIn (controller);
    bootloader.attach (controller, portSystem);
    controller.setMusicalTraffic (true);
    controller.setPeriodicLogging (true);
}

DemoPlatform::~DemoPlatform()
{
    // Detached before the unplug, the reverse of the constructor's order.
    bootloader.detach();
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

hid::HidSystem& DemoPlatform::getHidDevices()
{
    return bootloader;
}

VirtualBootloader& DemoPlatform::getBootloader()
{
    return bootloader;
}

DemoUserDialogs& DemoPlatform::getDemoDialogs()
{
    return dialogs;
}
