#pragma once

#include <juce_core/juce_core.h>

// The connection state and the identity the device reported.
class DeviceStatus
{
public:
    // inUse: the controller's ports are listed but another program holds one.
    enum State { disconnected = 0, connected = 1, updateMode = 2, inUse = 4 };

    int state = disconnected;
    int lastShownState = disconnected;
    juce::String versionText { "N/A" };
    juce::String serial { "serial# N/A" };
    juce::String hwRevision;
    bool infoReceived = false;
    juce::StringArray stateNames { "Disconnected", "Connected", "Update mode", "Unknown", "In use by another program" };

    juce::String stateName (int stateValue) const;
    void setConnected();
    void setUpdateMode();
    void setInUse();
    bool isConnected() const;
    bool takeStateChange();
    void reset();

    // Only an answer that parses counts as received; the poll asks again for
    // anything else, and what was shown stays.
    void parse (const juce::String& text);
};
