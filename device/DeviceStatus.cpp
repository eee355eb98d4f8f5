/*
 * Holds the connection state and the identity the device reported. The state setters change only
 * the state, except that entering connected from another state clears infoReceived so the poll
 * asks again.
 */
#include "device/DeviceStatus.h"
#include "device/SafeJson.h"

void DeviceStatus::setConnected()
{
    // A repeated call while already connected keeps infoReceived, so a report already received is
    // not asked for again.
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

void DeviceStatus::reset()
{
    state = disconnected;
    versionText.clear();
    serial.clear();
    infoReceived = false;
}

void DeviceStatus::parse (const juce::String& text)
{
    juce::var document;

    // An answer that parses but is not a JSON object counts as not received.
    if (SafeJson::parse (text, document).wasOk() && document.getDynamicObject() != nullptr)
    {
        serial = document.getProperty ("serial", {}).toString();
        versionText = document.getProperty ("versionText", {}).toString();
        hwRevision = document.getProperty ("hwRevision", {}).toString();
        infoReceived = true;
    }
}
