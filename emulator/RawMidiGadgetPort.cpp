/*
 * Wraps a pair of ALSA rawmidi endpoints as one port. open builds the input with this object as
 * its callback, puts the output behind a pacer, and starts reading only when both ends exist.
 * Incoming messages go straight to the receiver.
 */
#include "emulator/RawMidiGadgetPort.h"
#include "device/AlsaRawMidiOutput.h"

#include <cstring>

std::unique_ptr<RawMidiGadgetPort> RawMidiGadgetPort::open (const juce::String& deviceName, int bytesPerSecond, Receiver receiver, CutReporter cut)
{
    // The constructor is private, so the port is built with new here.
    std::unique_ptr<RawMidiGadgetPort> port (new RawMidiGadgetPort (std::move (receiver)));

    port->input = AlsaRawMidiInput::open (deviceName, *port, std::move (cut));
    auto link = AlsaRawMidiOutput::open (deviceName);
    // Returning null destroys the half-built port before its input has been started.
    if (port->input == nullptr || link == nullptr)
        return nullptr;

    // The raw pointer is kept before ownership moves into the pacer, so describeGone can still
    // read the link's error.
    port->outputLink = link.get();
    port->output = std::make_unique<PacedOutputPort> (std::move (link), bytesPerSecond);
    // Reading starts last, so a receiver that answers through send finds the output already in
    // place.
    port->input->start();
    return port;
}

RawMidiGadgetPort::RawMidiGadgetPort (Receiver r) : receiver (std::move (r)) {}

RawMidiGadgetPort::~RawMidiGadgetPort()
{
    // The reader stops first: it may still hand over a message.
    input.reset();
    output.reset();
}

void RawMidiGadgetPort::handleIncomingMidiMessage (MidiInputPort*, const juce::MidiMessage& message)
{
    receiver (message);
}

void RawMidiGadgetPort::send (const juce::MidiMessage& message)
{
    output->sendMessageNow (message);
}

bool RawMidiGadgetPort::isGone() const
{
    return input->isGone() || output->hasFailed();
}

juce::String RawMidiGadgetPort::describeGone() const
{
    juce::StringArray parts;
    if (input->isGone())
        parts.add ("input");
    if (output->hasFailed())
        parts.add ("output (" + juce::String (std::strerror (-outputLink->getError())) + ")");
    return parts.joinIntoString (" and ");
}
