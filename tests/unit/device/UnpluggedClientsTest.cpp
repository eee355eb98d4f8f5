#include "device/UnpluggedClients.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
    juce::Array<MidiPortInfo> ports (std::initializer_list<const char*> identifiers)
    {
        juce::Array<MidiPortInfo> result;
        for (auto* id : identifiers)
            result.add ({ juce::String ("port ") + id, id });
        return result;
    }

    juce::StringArray identifiersOf (const juce::Array<MidiPortInfo>& list)
    {
        juce::StringArray result;
        for (const auto& info : list)
            result.add (info.identifier);
        return result;
    }

    // Each step lists the sequencer's ports, optionally after a client was marked gone.
    TEST (UnpluggedClients, HidesAGoneCardUntilTheSequencerDropsItAndCountsItsReturn)
    {
        struct Step { const char* name; int markGone; juce::Array<MidiPortInfo> listed; juce::StringArray expected; };
        const Step steps[] = {
            { "nothing gone: the list as it is", -1, ports ({ "14-0", "24-0", "24-1", "24-2" }), { "14-0", "24-0", "24-1", "24-2" } },
            { "the card's client is hidden while still listed", 24, ports ({ "14-0", "24-0", "24-1", "24-2", "128-0" }), { "14-0", "128-0" } },
            { "still hidden at the next look", -1, ports ({ "14-0", "24-0", "24-1", "24-2" }), { "14-0" } },
            { "the sequencer dropped it", -1, ports ({ "14-0" }), { "14-0" } },
            { "plugged in again under the same number", -1, ports ({ "14-0", "24-0", "24-1", "24-2" }), { "14-0", "24-0", "24-1", "24-2" } },
            { "a client that is not listed is forgotten at once", 40, ports ({ "14-0", "24-0" }), { "14-0", "24-0" } },
            { "and stays forgotten", -1, ports ({ "14-0", "40-0" }), { "14-0", "40-0" } },
        };

        UnpluggedClients clients;

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            if (step.markGone >= 0)
                clients.markGone (step.markGone);
            EXPECT_EQ (identifiersOf (clients.filter (step.listed)), step.expected);
        }
    }
}

namespace
{
    // A card plugged in again may get the client number back before the app
    // looks again: what is hidden is the device that went, told by the
    // identity it had when its port opened (a new one at every plug-in).
    TEST (UnpluggedClients, FollowsTheDeviceNotItsClientNumber)
    {
        std::map<int, juce::String> identities { { 24, "001/004" }, { 14, "" } };
        UnpluggedClients clients ([&] (int client) { return identities[client]; });
        const auto listed = ports ({ "14-0", "24-0", "24-1", "24-2" });

        struct Step { const char* name; std::function<void()> change; juce::StringArray expected; };
        const Step steps[] = {
            { "the card went: hidden", [&] { clients.markGone (24, clients.identify (24)); }, { "14-0" } },
            { "its identity is gone with it: still hidden", [&] { identities[24] = ""; }, { "14-0" } },
            { "the same identity: still hidden", [&] { identities[24] = "001/004"; }, { "14-0" } },
            { "plugged in again under the same number", [&] { identities[24] = "001/005"; }, { "14-0", "24-0", "24-1", "24-2" } },
            { "and it stays", [&] { identities[24] = ""; }, { "14-0", "24-0", "24-1", "24-2" } },
            // Without an identity (a program's client) only the sequencer dropping it ends the hiding.
            { "a client without identity is hidden", [&] { clients.markGone (14, clients.identify (14)); identities[14] = "x"; }, { "24-0", "24-1", "24-2" } },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            step.change();
            EXPECT_EQ (identifiersOf (clients.filter (listed)), step.expected);
        }
    }
}
