#pragma once

#include "device/MidiPortSystem.h"
#include "device/UnpluggedClients.h"

#include <optional>
#include <set>
#include <utility>

// The system's MIDI service through JUCE's MidiInput and MidiOutput.
// On Linux the controller's control port goes through the card's ALSA rawmidi
// device both ways (AlsaRawMidiInput, AlsaRawMidiOutput); the other ports,
// and the control port when its rawmidi device cannot be opened, are our own
// sequencer inputs and outputs (AlsaSequencerInput, AlsaSequencerOutput).
// Every output is paced to what the controller takes in (see PacedOutputPort);
// elsewhere the inputs are JUCE's. On Windows each output is JUCE's MidiOutput
// behind a paced WholeMessageLink, so a long SysEx goes as pieces that a stop can end.
class JuceMidiPortSystem : public MidiPortSystem
{
public:
    // What the controller's control port takes in at most.
    static constexpr int controllerIntakeBytesPerSecond = 81000;

    // Message thread, as everything below.
    JuceMidiPortSystem();

    juce::Array<MidiPortInfo> getInputs() override;
    juce::Array<MidiPortInfo> getOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, MidiInputPortCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    // On Linux a busy rawmidi device of the control port; on Windows any port
    // that is listed but does not open.
    bool isHeldByAnotherProgram (const juce::String& identifier, bool isInput) override;

    // ALSA prints an error for every device listing when the system has no
    // sequencer; the poll lists devices every second, so its messages are muted.
    static void silenceSystemErrorOutput();

private:
    std::nullptr_t heldElsewhere (const juce::String& identifier, bool isInput);
    std::nullptr_t failedToOpen (const juce::String& identifier, bool isInput);

    // The ports whose last open failed because another program holds them.
    std::set<std::pair<juce::String, bool>> portsHeldElsewhere;

    // Shared with the control inputs' reading threads, which may outlive the system's lists.
    std::shared_ptr<UnpluggedClients> unplugged;

    // The rawmidi device of a card's control port ("hw:1,0,2"); nothing for any other port.
    static std::optional<juce::String> controlPortDevice (const juce::String& identifier, bool isInput);
};
