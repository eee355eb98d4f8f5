#include "device/IncomingMessageCallback.h"
#include "device/MessageDispatcher.h"
#include "device/Midi.h"

IncomingMessageCallback::IncomingMessageCallback (Midi* midiLink,
                                                  juce::Component::SafePointer<juce::Component> ownerComponent,
                                                  DeviceMessageHandler* messageHandler,
                                                  const juce::MidiMessage& received,
                                                  const juce::String& label,
                                                  bool isFromControlPort)
    : midi (midiLink),
      owner (ownerComponent),
      handler (messageHandler),
      message (received),
      portLabel (label),
      fromControlPort (isFromControlPort)
{
}

void IncomingMessageCallback::messageCallback()
{
    // The handler belongs to the owner: once the owner is gone, so is the handler.
    if (midi == nullptr || handler == nullptr || owner == nullptr)
        return;

    MessageDispatcher::dispatch (*midi, *handler, message, portLabel, fromControlPort, midi->timestampText());
}
