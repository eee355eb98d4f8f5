/*
 * Forwards every call to a VirtualPortHub held through a shared pointer; the hub does the listing,
 * opening, delivery and plugging. Input ports hold their own shared pointer to the hub, so the hub
 * can outlive this object while any of them remain. Only the port names are worked out without the
 * hub.
 */
#include "emulator/VirtualMidiPortSystem.h"

#include "emulator/VirtualPortHub.h"

// The hub is shared so that open ports can keep it alive.
VirtualMidiPortSystem::VirtualMidiPortSystem() : hub (std::make_shared<VirtualPortHub>()) {}

VirtualMidiPortSystem::~VirtualMidiPortSystem()
{
    // Unplugging on destruction means the hub, which open ports may keep alive, no longer reaches
    // the controller after this object is gone.
    hub->unplug();
}

void VirtualMidiPortSystem::plugIn (VirtualController& controller)
{
    hub->plugIn (controller);
}

void VirtualMidiPortSystem::unplug()
{
    hub->unplug();
}

bool VirtualMidiPortSystem::isPluggedIn() const
{
    return hub->isPluggedIn();
}

void VirtualMidiPortSystem::addUnrelatedDevice (const juce::String& inputName, const juce::String& outputName)
{
    hub->addUnrelatedDevice (inputName, outputName);
}

bool VirtualMidiPortSystem::removeUnrelatedDevice (const juce::String& inputName, const juce::String& outputName)
{
    return hub->removeUnrelatedDevice (inputName, outputName);
}

void VirtualMidiPortSystem::setControllerInputOrder (const juce::Array<int>& portIndices)
{
    hub->setControllerInputOrder (portIndices);
}

void VirtualMidiPortSystem::setControllerOutputOrder (const juce::Array<int>& portIndices)
{
    hub->setControllerOutputOrder (portIndices);
}

void VirtualMidiPortSystem::setPacedControlInput (int bytesPerSecond)
{
    hub->setPacedControlInput (bytesPerSecond);
}

juce::String VirtualMidiPortSystem::controllerInputName (int portIndex)
{
    // The names depend only on the index, so they need no hub.
    return VirtualPortHub::controllerInputName (portIndex);
}

juce::String VirtualMidiPortSystem::controllerOutputName (int portIndex)
{
    return VirtualPortHub::controllerOutputName (portIndex);
}

juce::Array<MidiPortInfo> VirtualMidiPortSystem::getInputs()
{
    return hub->getInputs();
}

juce::Array<MidiPortInfo> VirtualMidiPortSystem::getOutputs()
{
    return hub->getOutputs();
}

std::unique_ptr<MidiInputPort> VirtualMidiPortSystem::openInput (const juce::String& identifier, MidiInputPortCallback& callback)
{
    return hub->openInput (identifier, callback);
}

std::unique_ptr<MidiOutputPort> VirtualMidiPortSystem::openOutput (const juce::String& identifier)
{
    return hub->openOutput (identifier);
}
