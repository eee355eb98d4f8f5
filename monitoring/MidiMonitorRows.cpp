#include "monitoring/MidiMonitorRows.h"

bool MidiMonitorRows::passes (MidiMessageKind kind, int port) const noexcept
{
    return kindShown[(size_t) kind] && isPortShown (port);
}

bool MidiMonitorRows::showsEverything() const noexcept
{
    for (auto shown : kindShown)
        if (! shown)
            return false;

    return portShown[0] && portShown[1];
}

void MidiMonitorRows::refreshShown()
{
    const auto& texts = paused ? frozenTexts : keptTexts;
    const auto& tags = paused ? frozenTags : keptTags;

    if (showsEverything())
    {
        shownTexts = texts;
        return;
    }

    shownTexts.clearQuick();

    for (int i = 0; i < texts.size(); ++i)
        if (passes (tags[(size_t) i].first, tags[(size_t) i].second))
            shownTexts.add (texts[i]);
}

MidiMonitorRows::ShownChange MidiMonitorRows::add (Row row)
{
    std::vector<Row> one;
    one.push_back (std::move (row));
    return addAll (std::move (one));
}

MidiMonitorRows::ShownChange MidiMonitorRows::addAll (std::vector<Row>&& newRows, juce::int64 arrived, juce::int64 droppedBefore)
{
    ShownChange change;
    const auto received = juce::jmax (arrived, (juce::int64) newRows.size());
    totalReceived += received;
    totalDropped += juce::jmax ((juce::int64) 0, droppedBefore);

    if (paused)
        arrivedWhilePaused += received + juce::jmax ((juce::int64) 0, droppedBefore);

    if (newRows.empty())
        return change;

    // Only the newest rows can stay.
    const auto count = juce::jmin ((int) newRows.size(), maxTableRows);
    const auto first = newRows.size() - (size_t) count;
    const auto excess = keptTexts.size() + count - maxTableRows;

    if (excess > 0)
    {
        // The shown rows are the kept ones that pass, in the same order.
        if (! paused)
            for (int i = 0; i < excess; ++i)
                change.removedFromFront += passes (keptTags[(size_t) i].first, keptTags[(size_t) i].second) ? 1 : 0;

        keptTexts.removeRange (0, excess);
        keptTags.erase (keptTags.begin(), keptTags.begin() + excess);
        shownTexts.removeRange (0, change.removedFromFront);
    }

    for (auto i = first; i < newRows.size(); ++i)
    {
        auto& row = newRows[i];

        if (! paused && passes (row.kind, row.port))
        {
            shownTexts.add (row.text);
            ++change.appended;
        }

        keptTexts.add (std::move (row.text));
        keptTags.emplace_back (row.kind, row.port);
    }

    return change;
}

MidiMonitorRows::ShownChange MidiMonitorRows::clear()
{
    keptTexts.clear();
    keptTags.clear();
    frozenTexts.clear();
    frozenTags.clear();
    arrivedWhilePaused = 0;
    refreshShown();
    return { true, 0, 0 };
}

MidiMonitorRows::ShownChange MidiMonitorRows::setPaused (bool shouldBePaused)
{
    if (paused == shouldBePaused)
        return {};

    paused = shouldBePaused;
    arrivedWhilePaused = 0;

    if (paused)
    {
        frozenTexts = keptTexts;
        frozenTags = keptTags;
        return {};
    }

    frozenTexts.clear();
    frozenTags.clear();
    refreshShown();
    return { true, 0, 0 };
}

MidiMonitorRows::ShownChange MidiMonitorRows::setKindShown (MidiMessageKind kind, bool shouldShow)
{
    if (kindShown[(size_t) kind] == shouldShow)
        return {};

    kindShown[(size_t) kind] = shouldShow;
    refreshShown();
    return { true, 0, 0 };
}

MidiMonitorRows::ShownChange MidiMonitorRows::setPortShown (int port, bool shouldShow)
{
    if (! juce::isPositiveAndBelow (port, 2) || portShown[(size_t) port] == shouldShow)
        return {};

    portShown[(size_t) port] = shouldShow;
    refreshShown();
    return { true, 0, 0 };
}
