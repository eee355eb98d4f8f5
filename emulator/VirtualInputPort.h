#pragma once

#include "device/MidiInputPort.h"

#include <memory>

class VirtualPortHub;

// An opened input of the virtual port system. Its state is guarded by the hub.
class VirtualInputPort : public MidiInputPort
{
public:
    VirtualInputPort (std::shared_ptr<VirtualPortHub> hub, MidiInputPortCallback& callback, int portIndex, int connection);
    ~VirtualInputPort() override;

    void start() override;
    void stop() override;

    MidiInputPortCallback& getCallback() const { return callback; }
    int getPortIndex() const { return portIndex; }
    int getConnection() const { return connection; }
    bool isStarted() const { return started; }
    void setStarted (bool shouldBeStarted) { started = shouldBeStarted; }

private:
    std::shared_ptr<VirtualPortHub> hub;
    MidiInputPortCallback& callback;
    const int portIndex; // of the controller; VirtualPortHub::noControllerPort for other devices
    const int connection;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (VirtualInputPort)
};
