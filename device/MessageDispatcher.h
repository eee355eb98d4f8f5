#pragma once

#include "device/DeviceMessageHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>

class Midi;

// Decides on the message thread what a received message is and where it goes.
class MessageDispatcher
{
public:
    static void dispatch (Midi& midi,
                          DeviceMessageHandler& handler,
                          const juce::MidiMessage& message,
                          const juce::String& portLabel,
                          bool fromControlPort,
                          const juce::String& timestamp);

    // UTF-8 payload bytes as text. Invalid sequences become U+FFFD instead of
    // letting the decoder read past the payload.
    static juce::String decodePayload (const juce::uint8* data, int size);
};
