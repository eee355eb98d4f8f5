#pragma once

#include "device/MidiOutputPort.h"

#include <memory>

class VirtualPortHub;

// An opened output of the virtual port system; sends from any thread.
class VirtualOutputPort : public MidiOutputPort
{
public:
    VirtualOutputPort (std::shared_ptr<VirtualPortHub> hub, int portIndex, int connection);

    // Dropped once the connection it was opened in has ended.
    void sendMessageNow (const juce::MidiMessage& message) override;

private:
    std::shared_ptr<VirtualPortHub> hub;
    const int portIndex; // of the controller; VirtualPortHub::noControllerPort for other devices
    const int connection;

    JUCE_DECLARE_NON_COPYABLE (VirtualOutputPort)
};
