#pragma once

#include "device/MidiPortSystem.h"

// The system's MIDI service through JUCE's MidiInput and MidiOutput.
// On Linux the outputs are our own sequencer outputs, paced to what the
// controller takes in (see PacedOutputPort); the inputs are JUCE's.
class JuceMidiPortSystem : public MidiPortSystem
{
public:
    // What the controller's control port takes in at most.
    static constexpr int controllerIntakeBytesPerSecond = 81000;

    JuceMidiPortSystem();

    juce::Array<MidiPortInfo> getInputs() override;
    juce::Array<MidiPortInfo> getOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPortCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

    // ALSA prints an error for every device listing when the system has no
    // sequencer; the poll lists devices every second, so its messages are muted.
    static void silenceSystemErrorOutput();
};
