#pragma once

#include "monitoring/RowTable.h"

class UserDialogs;

// The "Logs" tab: a table of the controller's own log messages, one stored row
// per message ("<ms> <text>"), which can be cleared, saved to a text file and
// copied to the clipboard. All operations run on the message thread.
class LogView : public juce::Component
{
public:
    // Saving asks through the dialogs; without them there is nothing to save to.
    explicit LogView (UserDialogs* dialogs = nullptr);

    void addMessage (const juce::String& row);
    // Rows oldest first, with one table refresh. Lines lost before them show
    // as one row of their own ("1,234 log lines dropped").
    void addMessages (juce::uint64 droppedBefore, const juce::StringArray& newRows);
    static juce::String droppedRow (const juce::String& time, juce::uint64 dropped);

    // Log lines received since the view was made, and those its rows report as dropped.
    juce::uint64 getLinesReceived() const noexcept { return linesReceived; }
    juce::uint64 getLinesDropped() const noexcept  { return linesDropped; }
    void clear();

    // Asks for a target file and writes all rows to it (LogFile); says so when that fails.
    void saveLog();
    // Puts the selected rows on the system clipboard as a fenced block.
    void copySelectedToClipboard();

    // "```\n", then every selected row in ascending order followed by "\n"
    // (empty for an index beyond the rows), then "```\n".
    static juce::String clipboardText (const juce::StringArray& logRows, const juce::SparseSet<int>& selected);

    // Column 1 the formatted time, column 2 the whole message.
    static juce::String cellText (const juce::String& row, int columnId);

    const juce::StringArray& getRows() const { return rows; }
    int getNumRows() { return table.getNumRows(); }
    juce::TableListBox& getTable() { return table.getTable(); }

    void resized() override;

private:
    // Adds rows, dropping the oldest beyond maxTableRows, and shows the newest.
    void append (const juce::StringArray& newRows);

    UserDialogs* const dialogs;
    juce::uint64 linesReceived = 0, linesDropped = 0;
    // Before the table, which reads them as it is made.
    juce::StringArray rows;
    RowTable table { [this] { return rows.size(); },
                     [this] (int rowNumber, int columnId) { return cellText (rows[rowNumber], columnId); } };
    juce::TextButton saveButton { "Save log" };
    juce::TextButton clearButton { "Clear log" };
    juce::TextButton copyButton { "Copy to clipboard" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogView)
};
