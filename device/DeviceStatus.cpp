#include "device/DeviceStatus.h"
#include "device/SafeJson.h"

juce::String DeviceStatus::stateName (int stateValue) const
{
    return juce::isPositiveAndBelow (stateValue, stateNames.size()) ? stateNames[stateValue] : juce::String();
}

void DeviceStatus::setConnected()
{
    if (state != connected)
    {
        state = connected;
        infoReceived = false;
    }
}

void DeviceStatus::setUpdateMode()
{
    state = updateMode;
}

void DeviceStatus::setInUse()
{
    state = inUse;
}

bool DeviceStatus::isConnected() const
{
    return state == connected;
}

bool DeviceStatus::takeStateChange()
{
    if (state == lastShownState)
        return false;

    lastShownState = state;
    return true;
}

void DeviceStatus::reset()
{
    state = disconnected;
    versionText = "N/A";
    serial = "serial# N/A";
    infoReceived = false;
}

void DeviceStatus::parse (const juce::String& text)
{
    juce::var document;

    if (SafeJson::parse (text, document).wasOk() && document.getDynamicObject() != nullptr)
    {
        serial = document.getProperty ("serial", {}).toString();
        versionText = document.getProperty ("versionText", {}).toString();
        hwRevision = document.getProperty ("hwRevision", {}).toString();
        infoReceived = true;
    }
}
