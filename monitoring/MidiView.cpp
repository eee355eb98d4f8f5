#include "monitoring/MidiView.h"

#include "monitoring/LogLine.h"
#include "monitoring/TableRowPainter.h"

MidiView::MidiView()
{
    auto& header = table.getHeader();
    constexpr auto columnFlags = juce::TableHeaderComponent::notSortable;
    // Port and Channel start below their minimum on purpose; the limits only
    // apply once the header resizes them.
    header.addColumn ("Time", 1, 120, 100, 150, columnFlags);
    header.addColumn ("Port", 2, 80, 100, 150, columnFlags);
    header.addColumn ("Message", 3, 120, 100, 150, columnFlags);
    header.addColumn ("Channel", 4, 80, 100, 150, columnFlags);
    header.addColumn ("Data", 5, 384, 50, 1000, columnFlags);

    table.setMultipleSelectionEnabled (true);
    addAndMakeVisible (table);

    clearButton.onClick = [this] { clear(); };
    addAndMakeVisible (clearButton);
}

void MidiView::addMessage (const juce::String& row)
{
    rows.add (row);

    if (rows.size() > maxTableRows)
        rows.remove (0);

    table.updateContent();
    table.setVerticalPosition (1.0);
}

void MidiView::clear()
{
    rows.clear();
    table.updateContent();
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
    table.getHeader().setStretchToFitActive (true);
}

int MidiView::getNumRows()
{
    return rows.size();
}

void MidiView::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    TableRowPainter::paintBackground (g, getLookAndFeel(), rowNumber, rowIsSelected);
}

void MidiView::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    TableRowPainter::paintCell (g, getLookAndFeel(), font, cellText (rows[rowNumber], columnId),
                                width, height, rowIsSelected);
}

void MidiView::cellClicked (int, int, const juce::MouseEvent&) {}
