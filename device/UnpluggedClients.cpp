#include "device/UnpluggedClients.h"
#include "device/AlsaSequencerOutput.h"

namespace
{
    int clientOf (const MidiPortInfo& info)
    {
        int client = -1, port = 0;
        return AlsaSequencerOutput::parseIdentifier (info.identifier, client, port) ? client : -1;
    }
}

void UnpluggedClients::markGone (int client)
{
    const std::lock_guard<std::mutex> guard (lock);
    gone.insert (client);
}

juce::Array<MidiPortInfo> UnpluggedClients::filter (const juce::Array<MidiPortInfo>& ports)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (gone.empty())
        return ports;

    std::set<int> listed;
    juce::Array<MidiPortInfo> result;

    for (const auto& info : ports)
    {
        const auto client = clientOf (info);
        listed.insert (client);
        if (gone.count (client) == 0)
            result.add (info);
    }

    for (auto it = gone.begin(); it != gone.end();)
        it = listed.count (*it) == 0 ? gone.erase (it) : std::next (it);

    return result;
}
