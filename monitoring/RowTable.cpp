/*
 * Wraps a TableListBox whose model is this RowTable itself. The row count and the cell text come
 * from the owner's two functions each time the list asks, so the owner keeps the rows and calls
 * rowsChanged after changing them. Rows paint with the selection colours or an odd-row tint; each
 * cell gets a separator at its right edge.
 */
#include "monitoring/RowTable.h"

RowTable::RowTable (NumRows numRowsToUse, CellText cellTextToUse)
    : numRows (std::move (numRowsToUse)), cellText (std::move (cellTextToUse))
{
    // From here the list calls back into this object; the destructor clears the model so the list
    // never calls a model that is being destroyed.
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

void RowTable::rowsChanged (bool scrollToNewest)
{
    table.updateContent();

    // 1.0 is the bottom of the scroll range, where the newest row sits, as rows run oldest first.
    if (scrollToNewest)
        table.setVerticalPosition (1.0);
}

void RowTable::resized()
{
    table.setBounds (getLocalBounds());
}

int RowTable::getNumRows()
{
    return numRows();
}

juce::String RowTable::getCellText (int rowNumber, int columnId)
{
    // Checked against the current count so the owner's function only ever gets a row below it, as
    // CellText requires.
    return juce::isPositiveAndBelow (rowNumber, numRows()) ? cellText (rowNumber, columnId) : juce::String();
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
    // The list may still paint a row that has just gone.
    if (juce::isPositiveAndBelow (rowNumber, numRows()))
        g.drawText (cellText (rowNumber, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);

    // A one-pixel separator at the cell's right edge.
    g.setColour (lf.findColour (juce::ListBox::backgroundColourId));
    g.fillRect (width - 1, 0, 1, height);
}

// Clicks do nothing beyond the list's own selection handling.
void RowTable::cellClicked (int, int, const juce::MouseEvent&) {}

void RowTable::selectedRowsChanged (int)
{
    if (onSelectionChange)
        onSelectionChange();
}
