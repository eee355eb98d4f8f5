/*
 * Builds the demo's virtual setup: one standard-output tracer shared by the controller, the
 * bootloader and any command file, the controller plugged into the port system when asked, and the
 * bootloader attached to both. The destructor takes this apart in reverse order.
 */
#include "demo/DemoPlatform.h"

#include <iostream>

DemoPlatform::DemoPlatform (bool maximumTraffic, bool controllerPluggedIn, bool timedTrace)
{
    // One write per line, so lines from other threads never land inside it.
    controller.onTrace = [timedTrace] (const juce::String& line)
    {
        const auto ending = timedTrace ? " @" + juce::String (juce::Time::getMillisecondCounter()) + "\n" : juce::String ("\n");
        std::cout << (line + ending) << std::flush;
    };
    // The bootloader gets a copy of the same function, so its lines use the same format and the
    // same optional time suffix.
    bootloader.onTrace = controller.onTrace;
    if (controllerPluggedIn)
        portSystem.plugIn (controller);
    // Called whether or not the controller was plugged in above.
    bootloader.attach (controller, portSystem);

    VirtualControllerTraffic::Settings traffic;
    traffic.music = true;
    traffic.maximumMusic = maximumTraffic;
    traffic.periodicLogging = true;
    controller.setTraffic (traffic);
}

DemoPlatform::~DemoPlatform()
{
    // Stops the command file's worker first, so it cannot act on a bootloader or port system that
    // is being detached or unplugged.
    commandFile.reset();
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

juce::File DemoPlatform::getDefaultLibraryFolder()
{
    // A default-constructed File means no folder was set.
    return libraryFolder != juce::File() ? libraryFolder : Platform::getDefaultLibraryFolder();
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

void DemoPlatform::watchCommandFile (const juce::File& file)
{
    // The trace calls controller.onTrace when each line is traced, so it uses whatever tracer the
    // controller holds at that moment.
    commandFile = std::make_unique<DemoCommandFile> (file, controller, portSystem, bootloader,
                                                     [this] (const juce::String& line) { controller.onTrace (line); });
}

DemoUserDialogs& DemoPlatform::getDemoDialogs()
{
    return dialogs;
}
