#pragma once

#include "device/AnswerQueue.h"
#include "device/DeviceMessageHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class Midi;

// One message from the control port on its way from the input thread to the
// message thread, where it is dispatched. Made on the input thread; dropped
// unread when the link has gone before the message thread gets to it.
class IncomingMessageCallback : public juce::CallbackMessage
{
public:
    IncomingMessageCallback (Midi& midi,
                             DeviceMessageHandler& handler,
                             const juce::MidiMessage& message,
                             AnswerQueue::Tag tag = 0);

    // Message thread.
    void messageCallback() override;

private:
    Midi& midi;
    const std::shared_ptr<const std::atomic<bool>> linkAlive;
    DeviceMessageHandler& handler;
    const juce::MidiMessage message;
    const AnswerQueue::Tag tag; // the message's frame, as the link recorded it
};
