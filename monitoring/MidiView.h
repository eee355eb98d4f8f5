#pragma once

#include "monitoring/MidiMonitorRows.h"
#include "monitoring/RowTable.h"

class MusicalMessageBatch;

// The table of the MIDI monitor: one stored row per message from the
// controller's musical ports ("<ms> <port>,<kind>,<channel>,<data>"), newest
// last and in view unless paused, with a "Clear log" button. Filters hide rows
// without losing them. All operations run on the message thread.
class MidiView : public juce::Component
{
public:
    MidiView();

    void addMessage (const juce::String& row);
    // One table refresh for the whole batch; of a batch longer than the row
    // limit only the newest rows are described.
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

    // Called after rows arrived, were cleared, or the pause changed.
    std::function<void()> onRowsChange;

    // The text a cell shows: column 1 the formatted time, columns 2 to 5 the
    // comma-separated fields after it (empty when the row has fewer).
    static juce::String cellText (const juce::String& row, int columnId);

    // Every kept row, shown or hidden by a filter.
    const juce::StringArray& getRows() const { return model.getKept(); }
    // The rows the table shows.
    const juce::StringArray& getShownRows() const { return table.getRows(); }
    int getNumRows() { return table.getNumRows(); }
    juce::TableListBox& getTable() { return table.getTable(); }

    void resized() override;

private:
    void show (const MidiMonitorRows::ShownChange& change);

    RowTable table { cellText };
    juce::TextButton clearButton { "Clear log" };
    MidiMonitorRows model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiView)
};
