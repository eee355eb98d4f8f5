#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The whole frames of the requests the app sends to the controller. Texts go
// as given: the caller applies the text rule of its platform (escapeNonAscii).
// Any thread.
class ProtocolRequests
{
public:
    static juce::MidiMessage uploadPreset (const juce::String& document);   // 01 01, answered Ack or Nack
    static juce::MidiMessage requestPreset();                               // 02 01, answered 01 01
    static juce::MidiMessage requestSnapshotList();                         // 02 05, answered 01 05
    static juce::MidiMessage requestMemoryInfo();                           // 02 7E, answered 01 7E
    static juce::MidiMessage requestDeviceInfo();                           // 02 7F, answered 01 7F
    static juce::MidiMessage updateSnapshot (int bank, int slot, const juce::String& json); // 04 06, Ack or Nack
    static juce::MidiMessage removeSnapshot (int bank, int slot);           // 05 06, Ack or Nack
    static juce::MidiMessage moveSnapshot (int fromBank, int fromSlot, int toBank, int toSlot); // 06 06, Ack or Nack
    static juce::MidiMessage selectSnapshotBank (int bank);                 // 7E 04, Ack or Nack
    static juce::MidiMessage requestUpdateMode();                           // 7F 7F, no answer
};
