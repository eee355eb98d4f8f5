#pragma once

#include "device/MidiPortSystem.h"

#include <mutex>
#include <set>

// The sequencer clients whose card has gone while the sequencer may still list
// them: a USB card's rawmidi device reports the unplug at once, while the
// sequencer drops the card's client only later (measured 2 s on a loaded
// machine). Their ports are left out of the lists, so the app sees the
// controller go at its next look. A client is forgotten once the sequencer no
// longer lists it, so the card's return under the same number counts again.
class UnpluggedClients
{
public:
    // Any thread (a port's reading thread).
    void markGone (int client);

    // Message thread: `ports` (JUCE's "client-port" identifiers) without the gone clients' ports.
    juce::Array<MidiPortInfo> filter (const juce::Array<MidiPortInfo>& ports);

private:
    std::mutex lock;
    std::set<int> gone;
};
