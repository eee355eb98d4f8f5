#pragma once

#include "monitoring/MidiMonitorRows.h"
#include "monitoring/MidiRowFormat.h"
#include "monitoring/RowTable.h"

class MusicalMessageBatch;

// The table of the MIDI monitor: one row per message from the controller's
// musical ports (see MidiMonitorRow), newest last and in view unless paused,
// with a "Clear log" button. Filters hide rows without losing them. All
// operations run on the message thread.
class MidiView : public juce::Component
{
public:
    MidiView();

    // One table refresh for the whole batch; of a batch longer than the row
    // limit only the newest become rows.
    void addMessages (const MusicalMessageBatch& batch);
    void clear();

    void setPaused (bool shouldBePaused);
    bool isPaused() const noexcept { return model.isPaused(); }
    juce::int64 getArrivedWhilePaused() const noexcept { return model.getArrivedWhilePaused(); }
    // Every message handed to the monitor, and those lost before it (see MidiMonitorRows).
    juce::int64 getTotalReceived() const noexcept { return model.getTotalReceived(); }
    juce::int64 getTotalDropped() const noexcept  { return model.getTotalDropped(); }
    void setKindShown (MidiMessageKind kind, bool shouldShow);
    bool isKindShown (MidiMessageKind kind) const noexcept { return model.isKindShown (kind); }
    void setPortShown (int port, bool shouldShow);
    bool isPortShown (int port) const noexcept { return model.isPortShown (port); }
    // Channels 1 to 16 (see MidiMonitorRows).
    void setChannelShown (int channel, bool shouldShow);
    bool isChannelShown (int channel) const noexcept { return model.isChannelShown (channel); }

    // How the data cells show numbers; only what is drawn changes.
    void setNumbers (MidiRowFormat::Numbers newNumbers);
    MidiRowFormat::Numbers getNumbers() const noexcept { return numbers; }

    // Called after rows arrived, were cleared, or the pause changed.
    std::function<void()> onRowsChange;

    // The text the table draws in a cell of a shown row (empty beyond the rows
    // and columns), made as it is drawn.
    juce::String cellText (int rowNumber, int columnId) const;

    // Every kept row, shown or hidden by a filter.
    const std::vector<MidiMonitorRow>& getRows() const { return model.getKept(); }
    // The rows the table shows.
    const std::vector<MidiMonitorRow>& getShownRows() const { return model.getShown(); }
    int getNumRows() { return table.getNumRows(); }
    juce::TableListBox& getTable() { return table.getTable(); }

    void resized() override;

private:
    void show (const MidiMonitorRows::ShownChange& change);

    // Before the table, which reads it as it is made.
    MidiMonitorRows model;
    MidiRowFormat::Numbers numbers = MidiRowFormat::Numbers::decimal;
    RowTable table { [this] { return (int) model.getShown().size(); },
                     [this] (int rowNumber, int columnId) { return cellText (rowNumber, columnId); } };
    juce::TextButton clearButton { "Clear log" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiView)
};
