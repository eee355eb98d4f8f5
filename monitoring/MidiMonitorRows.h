#pragma once

#include "monitoring/LogLine.h"
#include "monitoring/MidiMonitorRow.h"

#include <array>
#include <vector>

// The rows of the MIDI monitor and what of them is shown. Keeps the newest
// maxTableRows rows whatever the filters say, so a filter hides rows without
// losing them. While paused, rows keep arriving and are counted, but what is
// shown stays as it was; resuming shows the newest. Message thread only.
class MidiMonitorRows
{
public:
    // How what is shown changed: all of it, or rows left at the front and came at the end.
    struct ShownChange
    {
        bool whole = false;
        int removedFromFront = 0;
        int appended = 0; // the last rows of getShown()

        bool any() const noexcept { return whole || removedFromFront > 0 || appended > 0; }
    };

    // Oldest first. `arrived` is how many messages came with these rows: more
    // than the rows when only the newest of a batch became rows;
    // `droppedBefore` how many were lost on the way before them. A pause counts
    // them all.
    ShownChange addAll (std::vector<MidiMonitorRow>&& newRows, juce::int64 arrived = -1, juce::int64 droppedBefore = 0);

    ShownChange clear();

    ShownChange setPaused (bool shouldBePaused);
    bool isPaused() const noexcept { return paused; }
    // Messages that arrived since the pause began.
    juce::int64 getArrivedWhilePaused() const noexcept { return arrivedWhilePaused; }

    // Since the monitor was made, whatever was cleared or paused meanwhile:
    // the messages handed to it, made into rows or only counted, and those
    // reported lost on the way. The table keeps only the newest rows; these
    // say whether it saw everything.
    juce::int64 getTotalReceived() const noexcept { return totalReceived; }
    juce::int64 getTotalDropped() const noexcept  { return totalDropped; }

    ShownChange setKindShown (MidiMessageKind kind, bool shouldShow);
    bool isKindShown (MidiMessageKind kind) const noexcept { return kindShown[(size_t) kind]; }
    ShownChange setPortShown (int port, bool shouldShow);
    bool isPortShown (int port) const noexcept { return juce::isPositiveAndBelow (port, 2) && portShown[(size_t) port]; }
    // Channels 1 to 16; hides or shows channel messages only, system messages pass.
    ShownChange setChannelShown (int channel, bool shouldShow);
    bool isChannelShown (int channel) const noexcept { return juce::isPositiveAndBelow (channel - 1, 16) && channelShown[(size_t) channel - 1]; }

    // Every kept row, oldest first, shown or not.
    const std::vector<MidiMonitorRow>& getKept() const noexcept { return kept; }
    // What the table shows, oldest first.
    const std::vector<MidiMonitorRow>& getShown() const noexcept { return shown; }

private:
    bool passes (const MidiMonitorRow& row) const noexcept;
    bool showsEverything() const noexcept;
    void refreshShown();

    std::vector<MidiMonitorRow> kept;
    std::vector<MidiMonitorRow> frozen; // what was kept when the pause began
    std::vector<MidiMonitorRow> shown;
    std::array<bool, numMidiMessageKinds> kindShown { true, true, true, true, true, true };
    std::array<bool, 2> portShown { true, true };
    std::array<bool, 16> channelShown { true, true, true, true, true, true, true, true,
                                        true, true, true, true, true, true, true, true };
    bool paused = false;
    juce::int64 arrivedWhilePaused = 0;
    juce::int64 totalReceived = 0, totalDropped = 0;
};
