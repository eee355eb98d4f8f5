/*
 * Compares the two control lists by page and place rather than by list order. Each list is first
 * reduced to a map of its present records keyed by (page, slot). The constructor then walks the
 * preset to send for additions, renames and recolours, and the controller's map for removals,
 * gathering both into one map so the changes come out sorted by page, then slot. describe turns
 * one change into a line with a one-based "page-slot" label, and describeAll joins those lines up
 * to a limit.
 */
#include "presets/PresetDifference.h"

#include <map>
#include <utility>

namespace
{
    using Place = std::pair<int, int>;

    // The present controls by page and place; of two at one place, the later, as the view shows it.
    std::map<Place, ControlRecord> byPlace (const ControlList& list)
    {
        // Keyed by (page, slot) so that iteration runs page first, then slot; operator[]
        // overwrites, so the last present record at a place wins.
        std::map<Place, ControlRecord> controls;
        for (const auto& record : list.getRecords())
            if (record.present)
                controls[{ record.page, record.slotIndex }] = record;
        return controls;
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
}

PresetDifference::PresetDifference (const ControlList& toSend, const ControlList& onController)
{
    const auto sent = byPlace (toSend);
    const auto held = byPlace (onController);

    // A map rather than a vector, so the entries from the two passes below merge into (page, slot)
    // order.
    std::map<Place, Change> found;
    for (const auto& [place, record] : sent)
    {
        Change change;
        change.page = place.first;
        change.slot = place.second;
        change.toSend = record;

        const auto other = held.find (place);
        if (other == held.end())
        {
            change.kind = Kind::added;
        }
        else
        {
            change.onController = other->second;
            const auto renamed = record.name != other->second.name;
            // Colours compare with equalsIgnoreCase, so "#FF00AA" against "#ff00aa" is no change;
            // names compare exactly, so a change of case is a rename.
            const auto recoloured = ! record.colour.equalsIgnoreCase (other->second.colour);
            // A control present in both lists with the same name and colour yields no entry at
            // all.
            if (! renamed && ! recoloured)
                continue;
            change.kind = renamed && recoloured ? Kind::renamedAndRecoloured : (renamed ? Kind::renamed : Kind::recoloured);
        }
        found.emplace (place, change);
    }

    for (const auto& [place, record] : held)
    {
        // Places present in both lists were settled in the first pass; only those the preset to
        // send lacks are removals.
        if (sent.count (place) > 0)
            continue;
        Change change;
        change.page = place.first;
        change.slot = place.second;
        change.kind = Kind::removed;
        change.onController = record;
        found.emplace (place, change);
    }

    for (const auto& entry : found)
        changes.push_back (entry.second);
}

juce::String PresetDifference::describe (const Change& change)
{
    // Page and slot are zero-based in the records: page 0, slot 2 gives "1-03 ".
    const auto here = juce::String::formatted ("%d-%02d ", change.page + 1, change.slot + 1);
    const auto& sent = change.toSend;
    const auto& held = change.onController;

    switch (change.kind)
    {
        case Kind::added:      return here + "added " + quoted (sent.name);
        case Kind::removed:    return here + "removed " + quoted (held.name);
        case Kind::renamed:    return here + "renamed " + quoted (held.name) + " to " + quoted (sent.name);
        case Kind::recoloured: return here + "recoloured " + quoted (sent.name) + " from " + held.colour + " to " + sent.colour;
        case Kind::renamedAndRecoloured:
            return here + "renamed " + quoted (held.name) + " to " + quoted (sent.name) + " and recoloured from "
                 + held.colour + " to " + sent.colour;
    }
    // Reached only for a kind outside the five listed values.
    return {};
}

juce::String PresetDifference::describeAll (int maxLines) const
{
    juce::StringArray lines;
    for (const auto& change : changes)
    {
        // The limit is checked before adding a line. With 5 changes and maxLines 3, this gives
        // three lines and then "and 2 more changes". With exactly maxLines changes, the loop ends
        // first and no summary line is added. With maxLines 0, the result is the summary line
        // alone.
        if (lines.size() == maxLines)
        {
            const auto more = static_cast<int> (changes.size()) - maxLines;
            lines.add ("and " + juce::String (more) + (more == 1 ? " more change" : " more changes"));
            break;
        }
        lines.add (describe (change));
    }
    return lines.joinIntoString ("\n");
}
