#include "monitoring/LogView.h"

#include "app/UserDialogs.h"
#include "monitoring/LogLine.h"

#include <filesystem>

LogView::LogView (UserDialogs* dialogsToUse) : dialogs (dialogsToUse)
{
    table.addColumn ("Time", 1, 100, 100, 150);
    table.addColumn ("Message", 2, 680, 50, 1000);
    getTable().getHeader().setStretchToFitActive (true);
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
    table.addRow (row);
}

void LogView::clear()
{
    table.clearRows();
}

void LogView::saveLog()
{
    if (dialogs == nullptr)
        return;

    const auto file = dialogs->chooseFileToSave ("Save Log messages as...", "*.txt", {});

    if (file == juce::File())
        return;

    if (! writeLog (getRows(), file))
        dialogs->showMessage ("Save log", "The log could not be saved to " + file.getFullPathName()
                                              + ". The file was left as it was.");
}

void LogView::copySelectedToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (clipboardText (getRows(), getTable().getSelectedRows()));
}

bool LogView::writeLog (const juce::StringArray& logRows, const juce::File& file)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    // Written beside the target and moved over it only once complete.
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (! out.openedOk())
            return false;

        bool ok = true;

        for (const auto& row : logRows)
        {
            // Raw bytes, not writeString(), which would add a zero terminator.
            ok = ok && out.write (row.toRawUTF8(), row.getNumBytesAsUTF8());
            ok = ok && out.write ("\r\n", 2);
        }

        out.flush();

        if (! ok || out.getStatus().failed())
            return false;
    }

    // rename() replaces the target in one step; a failure leaves it untouched.
    std::error_code error;
    std::filesystem::rename (std::filesystem::u8path (temporary.getFile().getFullPathName().toStdString()),
                             std::filesystem::u8path (file.getFullPathName().toStdString()), error);
    return ! error;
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

    getTable().getHeader().setStretchToFitActive (true);
}
