#include "monitoring/LogView.h"

#include "monitoring/LogLine.h"
#include "monitoring/TableRowPainter.h"

LogView::LogView()
{
    auto& header = table.getHeader();
    constexpr auto columnFlags = juce::TableHeaderComponent::notSortable;
    header.addColumn ("Time", 1, 100, 100, 150, columnFlags);
    header.addColumn ("Message", 2, 680, 50, 1000, columnFlags);
    header.setStretchToFitActive (true);

    table.setMultipleSelectionEnabled (true);
    addAndMakeVisible (table);

    saveButton.onClick = [this] { saveLog(); };
    addAndMakeVisible (saveButton);

    clearButton.onClick = [this] { clear(); };
    addAndMakeVisible (clearButton);

    // Only offered while there is a selection to copy.
    copyButton.onClick = [this] { copySelectedToClipboard(); };
    addChildComponent (copyButton);
}

void LogView::addMessage (const juce::String& row)
{
    rows.add (row);

    if (rows.size() > maxTableRows)
        rows.remove (0);

    table.updateContent();
    table.setVerticalPosition (1.0);
}

void LogView::clear()
{
    rows.clear();
    table.updateContent();
}

void LogView::saveLog()
{
    juce::FileChooser chooser ("Save Log messages as...", juce::File(), "*.txt");

    if (chooser.browseForFileToSave (true))
        writeLog (rows, chooser.getResult()); // failures are deliberately silent
}

void LogView::copySelectedToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (clipboardText (rows, table.getSelectedRows()));
}

bool LogView::writeLog (const juce::StringArray& logRows, const juce::File& file)
{
    juce::FileOutputStream out (file, 16384);

    if (! out.openedOk())
        return false;

    // The stream opens at the end of an existing file; start it afresh.
    out.setPosition (0);
    bool ok = out.truncate().wasOk();

    for (const auto& row : logRows)
    {
        // Raw bytes, not writeString(), which would add a zero terminator.
        ok = ok && out.write (row.toRawUTF8(), row.getNumBytesAsUTF8());
        ok = ok && out.write ("\r\n", 2);
    }

    out.flush();
    return ok && out.getStatus().wasOk();
}

juce::String LogView::clipboardText (const juce::StringArray& logRows, const juce::SparseSet<int>& selected)
{
    const juce::String fence ("```\n");
    auto text = fence;

    // SparseSet enumerates in ascending order, whatever order rows were picked in.
    for (int i = 0; i < selected.size(); ++i)
        text << logRows[selected[i]] << "\n";

    return text + fence;
}

juce::String LogView::cellText (const juce::String& row, int columnId)
{
    const auto line = parseLogLine (row);

    switch (columnId)
    {
        case 1: return line.time;
        case 2: return line.text;
        default: return {};
    }
}

void LogView::resized()
{
    auto area = getLocalBounds();
    auto strip = area.removeFromBottom (40);
    table.setBounds (area);

    clearButton.setBounds (strip.removeFromRight (120).reduced (8));
    saveButton.setBounds (strip.removeFromRight (120).reduced (8));
    copyButton.setBounds (strip.removeFromRight (150).reduced (8));

    table.getHeader().setStretchToFitActive (true);
}

int LogView::getNumRows()
{
    return rows.size();
}

void LogView::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    TableRowPainter::paintBackground (g, getLookAndFeel(), rowNumber, rowIsSelected);
}

void LogView::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    TableRowPainter::paintCell (g, getLookAndFeel(), font, cellText (rows[rowNumber], columnId),
                                width, height, rowIsSelected);
}

void LogView::cellClicked (int, int, const juce::MouseEvent&) {}

void LogView::selectedRowsChanged (int)
{
    copyButton.setVisible (table.getNumSelectedRows() > 0);
}
