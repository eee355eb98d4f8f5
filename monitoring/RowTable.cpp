#include "monitoring/RowTable.h"

#include "monitoring/LogLine.h"

RowTable::RowTable (CellText cellTextToUse) : cellText (cellTextToUse)
{
    table.setModel (this);
    table.setMultipleSelectionEnabled (true);
    addAndMakeVisible (table);
}

RowTable::~RowTable()
{
    table.setModel (nullptr);
}

void RowTable::addColumn (const juce::String& name, int columnId, int width, int minimumWidth, int maximumWidth)
{
    table.getHeader().addColumn (name, columnId, width, minimumWidth, maximumWidth,
                                 juce::TableHeaderComponent::notSortable);
}

void RowTable::addRow (const juce::String& row)
{
    rows.add (row);

    if (rows.size() > maxTableRows)
        rows.remove (0);

    refresh (true);
}

void RowTable::setRows (const juce::StringArray& newRows, bool scrollToNewest)
{
    rows = newRows;

    if (rows.size() > maxTableRows)
        rows.removeRange (0, rows.size() - maxTableRows);

    refresh (scrollToNewest);
}

void RowTable::removeAndAppend (int removeFromFront, const juce::StringArray& source, int start, int count)
{
    rows.removeRange (0, removeFromFront);

    for (int i = start; i < start + count; ++i)
        rows.add (source[i]);

    if (rows.size() > maxTableRows)
        rows.removeRange (0, rows.size() - maxTableRows);

    refresh (true);
}

void RowTable::clearRows()
{
    rows.clear();
    refresh (false);
}

void RowTable::refresh (bool scrollToNewest)
{
    table.updateContent();

    if (scrollToNewest)
        table.setVerticalPosition (1.0);
}

void RowTable::resized()
{
    table.setBounds (getLocalBounds());
}

int RowTable::getNumRows()
{
    return rows.size();
}

void RowTable::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
    {
        g.fillAll (selectedRowColour);
    }
    else if (rowNumber % 2 != 0)
    {
        // A faint tint of the list background towards its text colour.
        const auto background = getLookAndFeel().findColour (juce::ListBox::backgroundColourId);
        const auto text = getLookAndFeel().findColour (juce::ListBox::textColourId);
        g.fillAll (background.interpolatedWith (text, 0.03f));
    }
}

void RowTable::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    auto& lf = getLookAndFeel();
    g.setColour (rowIsSelected ? selectedTextColour : lf.findColour (juce::ListBox::textColourId));
    g.setFont (font);
    g.drawText (cellText (rows[rowNumber], columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);

    // A one-pixel separator at the cell's right edge.
    g.setColour (lf.findColour (juce::ListBox::backgroundColourId));
    g.fillRect (width - 1, 0, 1, height);
}

void RowTable::cellClicked (int, int, const juce::MouseEvent&) {}

void RowTable::selectedRowsChanged (int)
{
    if (onSelectionChange)
        onSelectionChange();
}
