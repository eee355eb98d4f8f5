/*
 * Forwards a paced output's messages and SysEx pieces to the hub as raw bytes for one controller
 * port, tagged with the connection the link was opened in. After abort(), each write returns false
 * and sends nothing.
 */
#include "emulator/VirtualOutputLink.h"

#include "emulator/VirtualPortHub.h"

VirtualOutputLink::VirtualOutputLink (std::shared_ptr<VirtualPortHub> owner, int controllerPortIndex, int connectionNumber)
    : hub (std::move (owner)), portIndex (controllerPortIndex), connection (connectionNumber)
{
}

bool VirtualOutputLink::writeMessage (const juce::MidiMessage& message)
{
    if (aborted)
        return false;

    hub->sendBytesFromApp (connection, portIndex, message.getRawData(), message.getRawDataSize());
    return true;
}

bool VirtualOutputLink::writeSysExPiece (const juce::uint8* data, int size)
{
    if (aborted)
        return false;

    hub->sendBytesFromApp (connection, portIndex, data, size);
    return true;
}

void VirtualOutputLink::abort()
{
    aborted = true;
}
