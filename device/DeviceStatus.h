#pragma once

#include <juce_core/juce_core.h>

// The connection state and the identity the device reported.
class DeviceStatus
{
public:
    enum State { disconnected = 0, connected = 1, updateMode = 2 };

    int state = disconnected;
    int lastShownState = disconnected;
    juce::String versionText { "N/A" };
    juce::String serial { "serial# N/A" };
    juce::String hwRevision;
    bool infoReceived = false;
    juce::StringArray stateNames { "Disconnected", "Connected", "Update mode", "Unknown" };

    juce::String stateName (int stateValue) const;
    void setConnected();
    void setUpdateMode();
    bool isConnected() const;
    bool takeStateChange();
    void reset();

    // Any answer counts as received, even one that is not JSON, so the poll stops asking.
    void parse (const juce::String& text);
};
