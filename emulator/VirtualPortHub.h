#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "device/MidiPortSystem.h"

#include <memory>
#include <mutex>
#include <vector>

class VirtualController;
class VirtualInputPort;

// The state behind VirtualMidiPortSystem, shared with the ports it opens so that
// they stay valid after an unplug or after the port system itself has gone.
//
// Every plug-in and unplug starts a new connection; a port belongs to the
// connection it was opened in and is dead once that connection has ended.
// One recursive lock guards everything, and is held while a message is handed
// to an input's callback: that is what lets stop(), an input's destructor and
// unplug() promise that no delivery runs after they return. Sends from the app
// take a lock of their own instead (see sendLock).
class VirtualPortHub : public std::enable_shared_from_this<VirtualPortHub>
{
public:
    static constexpr int noControllerPort = -1;

    void plugIn (VirtualController& controller);
    void unplug();
    bool isPluggedIn() const;

    void addUnrelatedDevice (const juce::String& inputName, const juce::String& outputName);
    bool removeUnrelatedDevice (const juce::String& inputName, const juce::String& outputName);

    // Distinct port indices 0 to 2; others are left out.
    void setControllerInputOrder (const juce::Array<int>& order);
    void setControllerOutputOrder (const juce::Array<int>& order);

    juce::Array<MidiPortInfo> getInputs() const;
    juce::Array<MidiPortInfo> getOutputs() const;

    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPortCallback& callback);
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier);

    // Called by the ports.
    void setStarted (VirtualInputPort& port, bool started);
    void closeInput (VirtualInputPort& port);
    void sendFromApp (int connection, int portIndex, const juce::MidiMessage& message);
    void sendBytesFromApp (int connection, int portIndex, const juce::uint8* data, int size);

    // With a rate above 0, the controller's control port is opened as a paced
    // output (PacedOutputPort) that hands the controller its SysEx in pieces,
    // as the system's outputs do; 0, the default, hands over whole messages.
    void setPacedControlInput (int bytesPerSecond);

    static juce::String controllerInputName (int portIndex);
    static juce::String controllerOutputName (int portIndex);
    static juce::String controllerInputIdentifier (int portIndex);
    static juce::String controllerOutputIdentifier (int portIndex);

private:
    struct UnrelatedDevice
    {
        juce::String inputName, outputName;
        juce::String inputIdentifier, outputIdentifier;
    };

    void deliverFromController (int connection, int portIndex, const juce::MidiMessage& message);
    int findControllerPort (const juce::String& identifier, bool input) const;
    bool isUnrelatedPort (const juce::String& identifier, bool input) const;
    static juce::Array<int> validOrder (const juce::Array<int>& order);

    mutable std::recursive_mutex lock;

    // Held by sends from the app, and with `lock` wherever the controller or the
    // connection changes. A controller that delivers thousands of messages a
    // second holds `lock` most of the time, so a send waiting for it would keep
    // the app's sender (often its message thread) waiting as long.
    mutable std::mutex sendLock;

    VirtualController* controller = nullptr; // changed under both locks
    int connection = 0;                      // changed under both locks
    std::vector<VirtualInputPort*> openInputs;
    std::vector<UnrelatedDevice> unrelatedDevices;
    int nextUnrelatedNumber = 1;
    int pacedControlRate = 0;
    juce::Array<int> inputOrder { 0, 1, 2 };
    juce::Array<int> outputOrder { 0, 1, 2 };
};
