/*
 * Carries one control-port message from the input thread to the message thread. The callback
 * copies the message and shares the link's lifetime flag, and it dispatches only while that flag
 * still reads true.
 */
#include "device/IncomingMessageCallback.h"
#include "device/MessageDispatcher.h"
#include "device/Midi.h"

IncomingMessageCallback::IncomingMessageCallback (Midi& midiLink,
                                                  DeviceMessageHandler& messageHandler,
                                                  const juce::MidiMessage& received,
                                                  AnswerQueue::Tag frameTag)
    : midi (midiLink),
      linkAlive (midiLink.getLifetime()),
      handler (messageHandler),
      message (received),
      tag (frameTag)
{
}

void IncomingMessageCallback::messageCallback()
{
    // The handler outlives the link: while the link is there, so is the handler.
    if (! linkAlive->load())
        return;

    // The timestamp is taken now, at dispatch, not when the message arrived.
    MessageDispatcher::dispatch (midi, handler, message, midi.timestampText(), tag);
}
