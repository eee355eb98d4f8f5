#pragma once

#include "device/MidiPortSystem.h"

// The system's MIDI service through JUCE's MidiInput and MidiOutput.
class JuceMidiPortSystem : public MidiPortSystem
{
public:
    JuceMidiPortSystem();

    juce::Array<MidiPortInfo> getInputs() override;
    juce::Array<MidiPortInfo> getOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPortCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

    // ALSA prints an error for every device listing when the system has no
    // sequencer; the poll lists devices every second, so its messages are muted.
    static void silenceSystemErrorOutput();
};
