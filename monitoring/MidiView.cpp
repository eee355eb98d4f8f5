#include "monitoring/MidiView.h"

#include "device/MusicalMessageBatch.h"
#include "monitoring/LogLine.h"
#include "device/MidiMessageDescription.h"

MidiView::MidiView()
{
    // Port and Channel start below their minimum on purpose; the limits only
    // apply once the header resizes them.
    table.addColumn ("Time", 1, 120, 100, 150);
    table.addColumn ("Port", 2, 80, 100, 150);
    table.addColumn ("Message", 3, 120, 100, 150);
    table.addColumn ("Channel", 4, 80, 100, 150);
    table.addColumn ("Data", 5, 384, 50, 1000);
    getTable().setTitle ("MIDI messages");
    addAndMakeVisible (table);

    clearButton.setComponentID ("midi-clear");
    clearButton.onClick = [this] { clear(); };
    addAndMakeVisible (clearButton);
}

void MidiView::show (const MidiMonitorRows::ShownChange& change)
{
    const auto& shown = model.getShown();

    // A paused table keeps its place; only what it shows changes.
    if (change.whole)
        table.setRows (shown, ! model.isPaused());
    else if (change.any())
        table.removeAndAppend (change.removedFromFront, shown, shown.size() - change.appended, change.appended);

    if (onRowsChange)
        onRowsChange();
}

void MidiView::addMessage (const juce::String& row)
{
    const auto port = row.fromFirstOccurrenceOf (" ", false, false).startsWith ("2,") ? 1 : 0;
    show (model.add ({ row, midiMessageKindOfRow (row), port }));
}

void MidiView::addMessages (const MusicalMessageBatch& batch)
{
    std::vector<MidiMonitorRows::Row> rows;
    rows.reserve ((size_t) juce::jmin (batch.size(), maxTableRows));

    batch.visitNewest (maxTableRows, [&rows] (const MusicalMessageBatch::Message& message)
    {
        rows.push_back ({ describeMonitorRow (message.elapsedMs, message.port, message.data, message.storedSize, message.size),
                          midiMessageKindOfStatus (message.data[0]),
                          message.port });
    });

    show (model.addAll (std::move (rows), (juce::int64) batch.size(), (juce::int64) batch.getDropped()));
}

void MidiView::clear()
{
    model.clear();
    table.clearRows();

    if (onRowsChange)
        onRowsChange();
}

void MidiView::setPaused (bool shouldBePaused)
{
    show (model.setPaused (shouldBePaused));
}

void MidiView::setKindShown (MidiMessageKind kind, bool shouldShow)
{
    show (model.setKindShown (kind, shouldShow));
}

void MidiView::setPortShown (int port, bool shouldShow)
{
    show (model.setPortShown (port, shouldShow));
}

juce::String MidiView::cellText (const juce::String& row, int columnId)
{
    const auto line = parseLogLine (row);

    if (columnId == 1)
        return line.time;

    if (columnId < 2 || columnId > 5)
        return {};

    // Plain comma split: empty fields count, nothing is quoted.
    juce::StringArray fields;
    fields.addTokens (line.text, ",", {});
    return fields[columnId - 2];
}

void MidiView::resized()
{
    auto area = getLocalBounds();
    auto strip = area.removeFromBottom (40);
    table.setBounds (area);
    clearButton.setBounds (strip.removeFromRight (120).reduced (8));
    getTable().getHeader().setStretchToFitActive (true);
}
