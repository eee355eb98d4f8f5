/*
 * Passes the port's start, stop and closing on to the hub, which keeps the port's state under its
 * lock; the shared hub pointer keeps the hub alive as long as the port exists.
 */
#include "emulator/VirtualInputPort.h"

#include "emulator/VirtualPortHub.h"

VirtualInputPort::VirtualInputPort (std::shared_ptr<VirtualPortHub> owner, MidiInputPortCallback& receiver,
                                    int controllerPortIndex, int connectionNumber)
    : hub (std::move (owner)), callback (receiver), portIndex (controllerPortIndex), connection (connectionNumber)
{
}

VirtualInputPort::~VirtualInputPort()
{
    // Closing unregisters the port from the hub.
    hub->closeInput (*this);
}

void VirtualInputPort::start()
{
    hub->setStarted (*this, true);
}

void VirtualInputPort::stop()
{
    hub->setStarted (*this, false);
}
