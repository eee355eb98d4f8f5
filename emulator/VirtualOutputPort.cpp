/*
 * Hands each message to the hub with the port index and connection fixed at opening, so the hub
 * can drop sends from an ended connection.
 */
#include "emulator/VirtualOutputPort.h"

#include "emulator/VirtualPortHub.h"

VirtualOutputPort::VirtualOutputPort (std::shared_ptr<VirtualPortHub> owner, int controllerPortIndex, int connectionNumber)
    : hub (std::move (owner)), portIndex (controllerPortIndex), connection (connectionNumber)
{
}

void VirtualOutputPort::sendMessageNow (const juce::MidiMessage& message)
{
    hub->sendFromApp (connection, portIndex, message);
}
