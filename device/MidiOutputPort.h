#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// One opened MIDI output of the platform layer.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};
