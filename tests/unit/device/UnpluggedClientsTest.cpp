#include "device/UnpluggedClients.h"

#include <gtest/gtest.h>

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
