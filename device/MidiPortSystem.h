#pragma once

#include "device/MidiInputPort.h"
#include "device/MidiOutputPort.h"

#include <memory>

// A port as the system lists it.
struct MidiPortInfo
{
    juce::String name;
    juce::String identifier;
};

// The thin layer between the MIDI link and the system's MIDI service. The real
// one wraps JUCE's MidiInput/MidiOutput; the virtual controller provides another.
// Listing and opening happen on the message thread.
class MidiPortSystem
{
public:
    virtual ~MidiPortSystem() = default;

    // The ports in the order the system lists them.
    virtual juce::Array<MidiPortInfo> getInputs() = 0;
    virtual juce::Array<MidiPortInfo> getOutputs() = 0;

    // Null when the port cannot be opened. An input starts stopped.
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPortCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
};
