#pragma once

#include "device/AlsaRawMidiInput.h"
#include "device/AlsaRawMidiOutput.h"
#include "device/PacedOutputPort.h"

#include <functional>
#include <memory>

// Linux only: one port of the USB MIDI gadget's own ALSA card (the device end
// of the cable), both ways, through ALSA rawmidi. Reads with a 1 MiB buffer on
// a thread of its own and hands over complete messages; writes through a
// PacedOutputPort at the given rate, as a USB device can send no faster.
// Once the card goes (the gadget is unbound) the port is dead: isGone().
class RawMidiGadgetPort : private MidiInputPortCallback
{
public:
    using Receiver = std::function<void (const juce::MidiMessage&)>;
    using CutReporter = std::function<void (size_t bytes)>;

    // Any thread. Null when the port cannot be opened (no such card yet).
    // `receiver` runs on the port's reading thread.
    // `cut` hears of each SysEx frame that arrived without its end (see MidiStreamParser),
    // also of one still open when the port closes.
    static std::unique_ptr<RawMidiGadgetPort> open (const juce::String& deviceName, int bytesPerSecond, Receiver receiver, CutReporter cut);
    ~RawMidiGadgetPort() override;

    // Any thread: queues the message for the paced writer.
    void send (const juce::MidiMessage& message);

    bool isGone() const;
    // What went: "input", "output" or both, for the bridge's log.
    juce::String describeGone() const;

private:
    explicit RawMidiGadgetPort (Receiver);
    void handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message) override;

    Receiver receiver;
    std::unique_ptr<AlsaRawMidiInput> input;
    std::unique_ptr<PacedOutputPort> output;
    const AlsaRawMidiOutput* outputLink = nullptr; // owned by output

    JUCE_DECLARE_NON_COPYABLE (RawMidiGadgetPort)
};
