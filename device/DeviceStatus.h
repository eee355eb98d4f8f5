#pragma once

#include <juce_core/juce_core.h>

// The connection state and the identity the device reported, as values: the
// status panels decide how to show them. Message thread only, like the
// session that holds it.
class DeviceStatus
{
public:
    // inUse: the controller's ports are listed but another program holds one.
    enum State { disconnected, connected, updateMode, inUse };

    State state = disconnected;

    // As the device last reported them; empty until it has. The serial and
    // the version belong to one connection; the hardware revision stays.
    juce::String versionText;
    juce::String serial;
    juce::String hwRevision;

    // Whether the device has reported since it was connected; the poll asks
    // until it has.
    bool infoReceived = false;

    void setConnected();
    void setUpdateMode();
    void setInUse();
    bool isConnected() const;
    void reset();

    // Only an answer that parses counts as received; the poll asks again for
    // anything else, and what was reported stays.
    void parse (const juce::String& text);
};
