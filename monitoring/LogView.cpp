/*
 * Keeps the Logs tab's rows in a StringArray, which the RowTable reads through the two lambdas in
 * the header, so every change to rows is followed by table.rowsChanged. New rows arrive through
 * addMessage or addMessages; these update the received and dropped counters, then append, which
 * trims to maxTableRows. The buttons save the rows through LogFile, clear them, or copy the
 * selection as a fenced block. The copy button is visible only while rows are selected.
 */
#include "monitoring/LogView.h"
#include "monitoring/LogFile.h"

#include "widgets/UserDialogs.h"
#include "device/SuggestedFile.h"
#include "monitoring/LogLine.h"
#include "monitoring/MessageRateMeter.h"

LogView::LogView (UserDialogs* dialogsToUse) : dialogs (dialogsToUse)
{
    // Column ids 1 and 2 are the ones cellText switches on.
    table.addColumn ("Time", 1, 100, 100, 150);
    table.addColumn ("Message", 2, 680, 50, 1000);
    getTable().getHeader().setStretchToFitActive (true);
    getTable().setTitle ("Device log");
    addAndMakeVisible (table);

    saveButton.setComponentID ("log-save");
    saveButton.onClick = [this] { saveLog(); };
    addAndMakeVisible (saveButton);

    clearButton.setComponentID ("log-clear");
    clearButton.onClick = [this] { clear(); };
    addAndMakeVisible (clearButton);

    // Only offered while there is a selection to copy.
    copyButton.setComponentID ("log-copy");
    copyButton.onClick = [this] { copySelectedToClipboard(); };
    addChildComponent (copyButton);

    table.onSelectionChange = [this] { copyButton.setVisible (getTable().getNumSelectedRows() > 0); };
}

void LogView::addMessage (const juce::String& row)
{
    ++linesReceived;
    append (juce::StringArray (row));
}

// The counters are updated before any early return. The call returns without touching the table
// only when it brings neither rows nor a dropped count.
void LogView::addMessages (juce::uint64 droppedBefore, const juce::StringArray& newRows)
{
    linesReceived += (juce::uint64) newRows.size();
    linesDropped += droppedBefore;

    if (newRows.isEmpty() && droppedBefore == 0)
        return;

    if (droppedBefore == 0)
    {
        append (newRows);
        return;
    }

    // Dated like the oldest line that made it, the first after the gap (newRows[0]
    // of an empty array is empty).
    juce::StringArray withGap;
    withGap.ensureStorageAllocated (newRows.size() + 1);
    // For example, droppedBefore 3 and newRows {"5000 a"} append "5000 3 log lines dropped" and
    // then "5000 a", so the gap row sorts with the first row that arrived.
    withGap.add (droppedRow (newRows[0].upToFirstOccurrenceOf (" ", false, false), droppedBefore));
    withGap.addArray (newRows);
    append (withGap);
}

void LogView::append (const juce::StringArray& newRows)
{
    rows.addArray (newRows);

    // Trims from the front so the newest maxTableRows rows remain. For example, 1,990 rows plus 20
    // new ones removes the first 10.
    if (rows.size() > maxTableRows)
        rows.removeRange (0, rows.size() - maxTableRows);

    table.rowsChanged (true);
}

juce::String LogView::droppedRow (const juce::String& time, juce::uint64 dropped)
{
    return time + " " + MessageRateMeter::withThousands (dropped) + (dropped == 1 ? " log line dropped" : " log lines dropped");
}

void LogView::clear()
{
    rows.clear();
    // The counters are not reset here, so the received and dropped totals cover the whole life of
    // the view.
    table.rowsChanged (false);
}

void LogView::saveLog()
{
    if (dialogs == nullptr)
        return;

    const auto file = dialogs->chooseFileToSave ("Save Log messages as...", "*.txt", SuggestedFile::inDocuments ("Log", "Log", ".txt"));

    if (file == juce::File())
        return;

    const auto written = LogFile::write (getRows(), file);

    if (written.failed())
        dialogs->showMessage ("Save log", "The log could not be saved to " + file.getFullPathName()
                                              + ". The file was left as it was. " + written.getErrorMessage());
}

void LogView::copySelectedToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (clipboardText (getRows(), getTable().getSelectedRows()));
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
    // A 40-pixel strip along the bottom holds the buttons, laid out from the right: clear at the
    // far right, then save, then copy. Each button is inset by 8 pixels on every side.
    auto strip = area.removeFromBottom (40);
    table.setBounds (area);

    clearButton.setBounds (strip.removeFromRight (120).reduced (8));
    saveButton.setBounds (strip.removeFromRight (120).reduced (8));
    copyButton.setBounds (strip.removeFromRight (150).reduced (8));

    getTable().getHeader().setStretchToFitActive (true);
}
