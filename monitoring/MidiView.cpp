/*
 * Builds the MIDI monitor's table and its "Clear log" button, and sends every change through the
 * row model. Each setter asks MidiMonitorRows to make a change and gets back a ShownChange. show
 * turns that into at most one table refresh, then calls onRowsChange. Cells are read only when
 * drawn: the table calls cellText, which formats the shown row with the current number base, so
 * switching bases only needs a repaint.
 */
#include "monitoring/MidiView.h"

#include "device/MusicalMessageBatch.h"

MidiView::MidiView()
{
    // Port and Channel start below their minimum on purpose; the limits only
    // apply once the header resizes them.
    using Column = MidiRowFormat::Column;
    table.addColumn ("Time", (int) Column::time, 120, 100, 150);
    table.addColumn ("Port", (int) Column::port, 80, 100, 150);
    table.addColumn ("Message", (int) Column::message, 150, 100, 200); // "Channel Aftertouch" whole
    table.addColumn ("Channel", (int) Column::channel, 80, 100, 150);
    // Data has the widest default and range, so once the header stretches to fit, most of the
    // spare width goes to it.
    table.addColumn ("Data", (int) Column::data, 354, 50, 1000);
    getTable().setTitle ("MIDI messages");
    addAndMakeVisible (table);

    clearButton.setComponentID ("midi-clear");
    clearButton.onClick = [this] { clear(); };
    addAndMakeVisible (clearButton);
}

// onRowsChange runs even when the change touched nothing, so listeners also hear of pause toggles
// that changed no rows.
void MidiView::show (const MidiMonitorRows::ShownChange& change)
{
    // A paused table keeps its place; only what it shows changes.
    if (change.any())
        table.rowsChanged (! (change.whole && model.isPaused()));

    if (onRowsChange)
        onRowsChange();
}

void MidiView::addMessages (const MusicalMessageBatch& batch)
{
    std::vector<MidiMonitorRow> rows;
    // visitNewest hands over at most maxTableRows messages, so the reserve is capped there rather
    // than at the batch size.
    rows.reserve ((size_t) juce::jmin (batch.size(), maxTableRows));

    batch.visitNewest (maxTableRows, [&rows] (const MusicalMessageBatch::Message& message)
    {
        rows.emplace_back (message.elapsedMs, message.port, message.data, message.storedSize, message.size);
    });

    // The model gets the whole batch size and the dropped count, not just the rows made, so its
    // totals also count messages past the row limit.
    show (model.addAll (std::move (rows), (juce::int64) batch.size(), (juce::int64) batch.getDropped()));
}

void MidiView::clear()
{
    model.clear();
    // Clearing yields no ShownChange, so the table is refreshed here directly, without scrolling,
    // as no rows remain.
    table.rowsChanged (false);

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

void MidiView::setChannelShown (int channel, bool shouldShow)
{
    show (model.setChannelShown (channel, shouldShow));
}

void MidiView::setNumbers (MidiRowFormat::Numbers newNumbers)
{
    if (numbers == newNumbers)
        return;

    numbers = newNumbers;
    getTable().repaint();
}

juce::String MidiView::cellText (int rowNumber, int columnId) const
{
    const auto& shown = model.getShown();

    // The table may ask for a row a filter has just removed, or for a column ID outside 1 to 5.
    // Both give empty text, so no out-of-range read and no cast to a Column with no name.
    if (! juce::isPositiveAndBelow (rowNumber, (int) shown.size()) || columnId < 1 || columnId > MidiRowFormat::numColumns)
        return {};

    return MidiRowFormat::cellText (shown[(size_t) rowNumber], (MidiRowFormat::Column) columnId, numbers);
}

void MidiView::resized()
{
    auto area = getLocalBounds();
    auto strip = area.removeFromBottom (40);
    table.setBounds (area);
    clearButton.setBounds (strip.removeFromRight (120).reduced (8));
    // Set only once the table has bounds: from here the header fits the columns to its width and
    // applies their minimum and maximum widths.
    getTable().getHeader().setStretchToFitActive (true);
}
