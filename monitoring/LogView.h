#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "Logs" tab: a table of the controller's own log messages, one stored row
// per message ("<ms> <text>"), which can be cleared, saved to a text file and
// copied to the clipboard.
class LogView : public juce::Component,
                public juce::TableListBoxModel
{
public:
    LogView();

    void addMessage (const juce::String& row);
    void clear();

    // Asks for a target file and writes all rows to it.
    void saveLog();
    // Puts the selected rows on the system clipboard as a fenced block.
    void copySelectedToClipboard();

    // Replaces the file's content with each row's UTF-8 bytes followed by
    // CR LF. False when the file cannot be opened or written.
    static bool writeLog (const juce::StringArray& logRows, const juce::File& file);

    // "```\n", then every selected row in ascending order followed by "\n"
    // (empty for an index beyond the rows), then "```\n".
    static juce::String clipboardText (const juce::StringArray& logRows, const juce::SparseSet<int>& selected);

    // Column 1 the formatted time, column 2 the whole message.
    static juce::String cellText (const juce::String& row, int columnId);

    const juce::StringArray& getRows() const { return rows; }
    juce::TableListBox& getTable() { return table; }

    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent& event) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    juce::TableListBox table { {}, this };
    juce::Font font { 14.0f, juce::Font::plain };
    juce::TextButton saveButton { "Save log" };
    juce::TextButton clearButton { "Clear log" };
    juce::TextButton copyButton { "Copy to clipboard" };
    juce::StringArray rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogView)
};
