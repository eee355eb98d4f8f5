/*
 * Hides the ports of clients marked gone, and on each filter checks whether a client number now
 * belongs to a different device. markGone may come from any thread, so it and filter share the
 * mutex. filter also prunes the gone map.
 */
#include "device/UnpluggedClients.h"
#include "device/AlsaSequencerOutput.h"

#include <iterator>
#include <set>

namespace
{
    int clientOf (const MidiPortInfo& info)
    {
        int client = -1, port = 0;
        // A port whose identifier cannot be parsed counts as client -1.
        return AlsaSequencerOutput::parseIdentifier (info.identifier, client, port) ? client : -1;
    }
}

UnpluggedClients::UnpluggedClients (std::function<juce::String (int)> identify)
    : deviceOf (std::move (identify))
{
}

juce::String UnpluggedClients::identify (int client) const
{
    return deviceOf != nullptr ? deviceOf (client) : juce::String();
}

void UnpluggedClients::markGone (int client, const juce::String& device)
{
    const std::lock_guard<std::mutex> guard (lock);
    gone[client] = device;
}

juce::Array<MidiPortInfo> UnpluggedClients::filter (const juce::Array<MidiPortInfo>& ports)
{
    const std::lock_guard<std::mutex> guard (lock);

    // When nothing is marked gone, the list is returned unchanged without asking for identities.
    if (gone.empty())
        return ports;

    std::set<int> listed, returned;
    std::map<int, juce::String> identities; // one look per client
    juce::Array<MidiPortInfo> result;

    for (const auto& info : ports)
    {
        const auto client = clientOf (info);
        listed.insert (client);

        const auto found = gone.find (client);
        if (found != gone.end() && returned.count (client) == 0)
        {
            // A device that can be told apart from the one that went is a new one under the same number.
            if (identities.count (client) == 0)
                identities[client] = identify (client);

            const auto& now = identities[client];
            // A port stays hidden when either identity is unknown or both match. For example, a
            // client gone as "A" and now "B" counts again, and its later ports pass without
            // another check.
            if (found->second.isEmpty() || now.isEmpty() || now == found->second)
                continue;

            returned.insert (client);
        }

        result.add (info);
    }

    for (auto it = gone.begin(); it != gone.end();)
        it = (listed.count (it->first) == 0 || returned.count (it->first) > 0) ? gone.erase (it) : std::next (it);

    return result;
}
