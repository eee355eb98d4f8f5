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
    void clear();

    // Asks for a target file and writes all rows to it; says so when that fails.
    void saveLog();
    // Puts the selected rows on the system clipboard as a fenced block.
    void copySelectedToClipboard();

    // Writes each row's UTF-8 bytes followed by CR LF to a new file beside the
    // target, then moves it into place: the old file stays whole until the new
    // content is complete. False, with the target unchanged, when that fails.
    static bool writeLog (const juce::StringArray& logRows, const juce::File& file);

    // "```\n", then every selected row in ascending order followed by "\n"
    // (empty for an index beyond the rows), then "```\n".
    static juce::String clipboardText (const juce::StringArray& logRows, const juce::SparseSet<int>& selected);

    // Column 1 the formatted time, column 2 the whole message.
    static juce::String cellText (const juce::String& row, int columnId);

    const juce::StringArray& getRows() const { return table.getRows(); }
    int getNumRows() { return table.getNumRows(); }
    juce::TableListBox& getTable() { return table.getTable(); }

    void resized() override;

private:
    UserDialogs* const dialogs;
    RowTable table { cellText };
    juce::TextButton saveButton { "Save log" };
    juce::TextButton clearButton { "Clear log" };
    juce::TextButton copyButton { "Copy to clipboard" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogView)
};
