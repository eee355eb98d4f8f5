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

void MidiMonitorRows::trimToLimit()
{
    const auto excess = keptTexts.size() - maxTableRows;

    if (excess > 0)
    {
        keptTexts.removeRange (0, excess);
        keptTags.erase (keptTags.begin(), keptTags.begin() + excess);
    }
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

bool MidiMonitorRows::add (Row row)
{
    std::vector<Row> one;
    one.push_back (std::move (row));
    return addAll (std::move (one));
}

bool MidiMonitorRows::addAll (std::vector<Row>&& newRows)
{
    if (newRows.empty())
        return false;

    // Only the newest rows can stay.
    const auto first = newRows.size() > (size_t) maxTableRows ? newRows.size() - (size_t) maxTableRows : 0;

    keptTexts.ensureStorageAllocated (juce::jmin (maxTableRows, keptTexts.size() + (int) newRows.size()));

    for (auto i = first; i < newRows.size(); ++i)
    {
        keptTexts.add (std::move (newRows[i].text));
        keptTags.emplace_back (newRows[i].kind, newRows[i].port);
    }

    trimToLimit();

    if (paused)
    {
        arrivedWhilePaused += (juce::int64) newRows.size();
        return false;
    }

    refreshShown();
    return true;
}

void MidiMonitorRows::clear()
{
    keptTexts.clear();
    keptTags.clear();
    frozenTexts.clear();
    frozenTags.clear();
    arrivedWhilePaused = 0;
    refreshShown();
}

bool MidiMonitorRows::setPaused (bool shouldBePaused)
{
    if (paused == shouldBePaused)
        return false;

    paused = shouldBePaused;
    arrivedWhilePaused = 0;

    if (paused)
    {
        frozenTexts = keptTexts;
        frozenTags = keptTags;
        return false;
    }

    frozenTexts.clear();
    frozenTags.clear();
    refreshShown();
    return true;
}

bool MidiMonitorRows::setKindShown (MidiMessageKind kind, bool shouldShow)
{
    if (kindShown[(size_t) kind] == shouldShow)
        return false;

    kindShown[(size_t) kind] = shouldShow;
    refreshShown();
    return true;
}

bool MidiMonitorRows::setPortShown (int port, bool shouldShow)
{
    if (! juce::isPositiveAndBelow (port, 2) || portShown[(size_t) port] == shouldShow)
        return false;

    portShown[(size_t) port] = shouldShow;
    refreshShown();
    return true;
}
