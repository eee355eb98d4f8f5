#pragma once

#include "device/MidiPortSystem.h"

#include <functional>
#include <map>
#include <mutex>

// The sequencer clients whose card has gone while the sequencer may still list
// them: a USB card's rawmidi device reports the unplug at once, while the
// sequencer drops the card's client only later (measured 2 s on a loaded
// machine). Their ports are left out of the lists, so the app sees the
// controller go at its next look.
//
// What is hidden is the device that went, not its client number: a card
// plugged in again may get the same number before the app looks again. So each
// gone client keeps the identity its device had when its port opened (see
// deviceOf), and a client listed under that number with another identity is a
// new device and counts again. A client is also forgotten once the sequencer
// no longer lists it.
class UnpluggedClients
{
public:
    // `deviceOf` names the device behind a sequencer client, differently for
    // each time it is plugged in; empty when it cannot tell (a card that has
    // gone, a program's client). Called on the message thread.
    explicit UnpluggedClients (std::function<juce::String (int client)> deviceOf = nullptr);

    // Message thread: the identity of the device behind the client now, to
    // give to markGone later.
    juce::String identify (int client) const;

    // Any thread (a port's reading thread): the device that was behind the
    // client, as `identify` named it when its port opened, has gone.
    void markGone (int client, const juce::String& device = {});

    // Message thread: `ports` (JUCE's "client-port" identifiers) without the gone devices' ports.
    juce::Array<MidiPortInfo> filter (const juce::Array<MidiPortInfo>& ports);

private:
    const std::function<juce::String (int)> deviceOf;
    std::mutex lock;
    std::map<int, juce::String> gone; // client -> its device's identity (empty: unknown)
};
