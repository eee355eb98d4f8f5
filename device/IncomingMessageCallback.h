#pragma once

#include "device/DeviceMessageHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

class Midi;

// One received MIDI message on its way from the input thread to the message
// thread, where it is dispatched.
class IncomingMessageCallback : public juce::CallbackMessage
{
public:
    IncomingMessageCallback (Midi* midi,
                             juce::Component::SafePointer<juce::Component> owner,
                             DeviceMessageHandler* handler,
                             const juce::MidiMessage& message,
                             const juce::String& portLabel,
                             bool fromControlPort);

    void messageCallback() override;

    Midi* const midi;
    const juce::Component::SafePointer<juce::Component> owner;
    DeviceMessageHandler* const handler;
    const juce::MidiMessage message;
    const juce::String portLabel;
    const bool fromControlPort;
};
