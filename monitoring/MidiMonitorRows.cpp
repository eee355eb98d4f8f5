/*
 * Keeps the monitor's newest rows and derives the shown list from them through the kind, port and
 * channel filters. addAll appends to both lists, trims the oldest rows and reports what left the
 * front and what came at the end, so a table can update one step at a time. Each filter or pause
 * change rebuilds shown from kept, or from the copy frozen at the pause, and reports a whole
 * change. While paused, addAll still grows kept and the counters but leaves shown untouched.
 */
#include "monitoring/MidiMonitorRows.h"

bool MidiMonitorRows::passes (const MidiMonitorRow& row) const noexcept
{
    // A row must pass its kind and port. Only channel messages (status 0x80 to 0xEF) are then
    // checked against their channel, taken from the low nibble: 0x93 gives index 3, which is
    // channel 4.
    if (! kindShown[(size_t) row.getKind()] || ! isPortShown (row.getPort()))
        return false;

    const auto status = row.getByte (0);
    return status < 0x80 || status >= 0xF0 || channelShown[(size_t) (status & 0x0F)];
}

bool MidiMonitorRows::showsEverything() const noexcept
{
    for (auto kindIsShown : kindShown)
        if (! kindIsShown)
            return false;

    for (auto channelIsShown : channelShown)
        if (! channelIsShown)
            return false;

    return portShown[0] && portShown[1];
}

void MidiMonitorRows::refreshShown()
{
    const auto& rows = paused ? frozen : kept;

    // With every filter on, the whole list is copied without testing each row.
    if (showsEverything())
    {
        shown = rows;
        return;
    }

    shown.clear();

    for (const auto& row : rows)
        if (passes (row))
            shown.push_back (row);
}

MidiMonitorRows::ShownChange MidiMonitorRows::addAll (std::vector<MidiMonitorRow>&& newRows, juce::int64 arrived, juce::int64 droppedBefore)
{
    ShownChange change;
    // arrived defaults to -1, so the row count stands in for it; a larger value also counts
    // messages that became no rows.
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
    // Rows to drop from kept's front so that it stays at maxTableRows. With a limit of 100, 95
    // kept plus 10 new gives 5.
    const auto excess = (int) kept.size() + count - maxTableRows;

    if (excess > 0)
    {
        // The shown rows are the kept ones that pass, in the same order.
        if (! paused)
            for (int i = 0; i < excess; ++i)
                change.removedFromFront += passes (kept[(size_t) i]) ? 1 : 0;

        kept.erase (kept.begin(), kept.begin() + excess);
        shown.erase (shown.begin(), shown.begin() + change.removedFromFront);
    }

    for (auto i = first; i < newRows.size(); ++i)
    {
        auto& row = newRows[i];

        if (! paused && passes (row))
        {
            shown.push_back (row);
            ++change.appended;
        }

        kept.push_back (std::move (row));
    }

    return change;
}

MidiMonitorRows::ShownChange MidiMonitorRows::clear()
{
    kept.clear();
    frozen.clear();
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
        frozen = kept;
        return {};
    }

    frozen.clear();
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

MidiMonitorRows::ShownChange MidiMonitorRows::setChannelShown (int channel, bool shouldShow)
{
    if (! juce::isPositiveAndBelow (channel - 1, 16) || channelShown[(size_t) channel - 1] == shouldShow)
        return {};

    channelShown[(size_t) channel - 1] = shouldShow;
    refreshShown();
    return { true, 0, 0 };
}
