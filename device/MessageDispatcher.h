#pragma once

#include "device/AnswerQueue.h"
#include "device/DeviceMessageHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>

class Midi;

// Decides on the message thread where a received message goes (what it is,
// ProtocolEvent decodes).
class MessageDispatcher
{
public:
    // What the MIDI input thread needs to know of a control-port message to
    // choose its path: log lines and change notices travel bounded, anything
    // else (answers, documents, acknowledgements) is handed over whole.
    enum class ControlKind { logLine, changeNotice, snapshotNotice, bankNotice, other };
    // MIDI input thread.
    static ControlKind controlKind (const juce::MidiMessage& message) noexcept;

    // Message thread. A message from the control port (musical messages reach
    // the monitor in batches, see MusicalMessageBuffer); `tag` is its recorded
    // frame, which the AnswerQueue names as the answer it pairs.
    static void dispatch (Midi& midi,
                          DeviceMessageHandler& handler,
                          const juce::MidiMessage& message,
                          const juce::String& timestamp,
                          AnswerQueue::Tag tag = 0);
};
