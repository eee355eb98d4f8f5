#pragma once

class VirtualController;

// Where the virtual controller is connected as a MIDI device: the demo's
// virtual MIDI service, or a USB MIDI gadget. Its bootloader takes the
// controller out when it restarts into update mode and puts it back after.
// Both may be called from any thread.
class ControllerSocket
{
public:
    virtual ~ControllerSocket() = default;

    // The controller must outlive its time plugged in.
    virtual void plugIn (VirtualController& controller) = 0;
    virtual void unplug() = 0;
};
