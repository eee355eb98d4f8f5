#pragma once

#include "device/MidiPortSystem.h"
#include "emulator/ControllerSocket.h"

#include <memory>

class VirtualController;
class VirtualPortHub;

// A MIDI service with a VirtualController that can be plugged in and unplugged
// at any time, and other devices beside it that list ports but never send.
//
// The controller's ports carry the names its USB MIDI driver gives them and are
// listed after those of the other devices. Listing and opening belong on the
// message thread; outputs send from any thread; inputs deliver on the
// controller's thread. Ports opened here stay valid after an unplug and after
// this object is gone; they just go quiet.
class VirtualMidiPortSystem : public MidiPortSystem,
                              public ControllerSocket
{
public:
    VirtualMidiPortSystem();
    ~VirtualMidiPortSystem() override; // unplugs the controller

    // Replaces a controller that is plugged in already. The controller must
    // outlive its time plugged in.
    void plugIn (VirtualController& controller) override;

    // Open ports of the controller stop delivering and their sends are dropped,
    // also after the controller is plugged in again.
    void unplug() override;
    bool isPluggedIn() const;

    // Either name may be empty for a device with only one direction.
    void addUnrelatedDevice (const juce::String& inputName, const juce::String& outputName);
    bool removeUnrelatedDevice (const juce::String& inputName, const juce::String& outputName);

    // Which of the controller's ports are listed, and in which order; {0, 1, 2}
    // by default. Leaving an index out makes that port missing.
    void setControllerInputOrder (const juce::Array<int>& portIndices);
    void setControllerOutputOrder (const juce::Array<int>& portIndices);

    // The controller's control output goes paced, in pieces (see VirtualPortHub::setPacedControlInput).
    void setPacedControlInput (int bytesPerSecond);

    static juce::String controllerInputName (int portIndex);
    static juce::String controllerOutputName (int portIndex);

    juce::Array<MidiPortInfo> getInputs() override;
    juce::Array<MidiPortInfo> getOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPortCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

private:
    std::shared_ptr<VirtualPortHub> hub;
};
