/*
 * Builds the Control tab: a RowTable that reads its cells straight from rows through
 * ControlRowFormat, a read-only payload editor, a count label, and Copy, Export and Clear buttons.
 * addFrames puts each batch into rows and keeps the selection on the same frame by the tag held in
 * selected. selectionChanged refreshes the payload and the Copy button from that tag. Export lets
 * UserDialogs pick a file and then hands the rows to ControlFrameExport.
 */
#include "monitoring/ControlView.h"
#include "monitoring/ControlFrameExport.h"
#include "monitoring/ControlRowFormat.h"
#include "monitoring/MessageRateMeter.h"

#include "device/SuggestedFile.h"
#include "widgets/UserDialogs.h"

ControlView::ControlView (UserDialogs* dialogsToUse)
    : dialogs (dialogsToUse),
      table ([this] { return rows.size(); },
             [this] (int row, int column) { return ControlRowFormat::cellText (rows, row, column); })
{
    // One width per column in Column enum order starting at 1, read as widths[column - 1]; each
    // column can be dragged between 40 and 800 pixels.
    const int widths[] = { 80, 120, 260, 70, 150, 90 };
    for (int column = 1; column <= ControlRowFormat::numColumns; ++column)
        table.addColumn (ControlRowFormat::columnName (column), column, widths[column - 1], 40, 800);

    table.getTable().getHeader().setStretchToFitActive (true);
    table.getTable().setTitle ("Control frames");
    table.getTable().setMultipleSelectionEnabled (false);
    table.onSelectionChange = [this] { selectionChanged(); };
    addAndMakeVisible (table);

    payload.setMultiLine (true);
    payload.setReadOnly (true);
    payload.setScrollbarsShown (true);
    payload.setCaretVisible (false);
    payload.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));
    payload.setTitle ("Payload");
    addAndMakeVisible (payload);

    countLabel.setComponentID ("control-count");
    addAndMakeVisible (countLabel);

    copyButton.setComponentID ("control-copy");
    copyButton.onClick = [this] { copyPayload(); };
    addAndMakeVisible (copyButton);
    // Copy stays disabled until selectionChanged finds a selected row.
    copyButton.setEnabled (false);

    exportButton.setComponentID ("control-export");
    exportButton.onClick = [this] { exportRows(); };
    addAndMakeVisible (exportButton);

    clearButton.setComponentID ("control-clear");
    clearButton.onClick = [this] { clear(); };
    addAndMakeVisible (clearButton);

    // Fills the count label before any frame arrives.
    showCounts();
}

void ControlView::addFrames (ControlFrameRecorder::Taken& taken)
{
    const auto change = rows.add (std::move (taken));

    // Nothing is redrawn for a batch that appended, evicted and paired nothing.
    if (change.appended > 0 || change.removedFromFront > 0 || change.pairingChanged)
    {
        // The table may move its selection as rows go; the frame stays the one chosen.
        const auto keep = selected;
        table.rowsChanged (change.appended > 0);

        // Only eviction shifts indices: with three front rows gone, the chosen frame at index 10
        // moves to 7 and is reselected there. selected is restored first because the table may
        // have reported another selection; with it equal, selectRow's callback returns early and
        // the payload stays. If the frame itself was evicted, deselecting clears the payload
        // through selectionChanged.
        if (keep != 0 && change.removedFromFront > 0)
        {
            selected = keep;
            const auto index = rows.indexOf (keep);
            if (index >= 0)
                table.getTable().selectRow (index, true, true);
            else
                table.getTable().deselectAllRows();
        }

        showCounts();
    }
}

void ControlView::clear()
{
    rows.clear();
    table.getTable().deselectAllRows();
    table.rowsChanged (false);
    // Called directly so that, with no row left, selected becomes 0, the payload empties and Copy
    // is disabled.
    selectionChanged();
    showCounts();
}

void ControlView::selectionChanged()
{
    const auto index = table.getTable().getSelectedRow();
    const auto* row = juce::isPositiveAndBelow (index, rows.size()) ? &rows.getRows()[(size_t) index] : nullptr;
    const auto tag = row != nullptr ? row->frame.tag : AnswerQueue::Tag (0);

    // Selecting the same frame again leaves the payload text as it is; tag 0 stands for no
    // selection and always refreshes.
    if (tag == selected && tag != 0)
        return;

    selected = tag;
    payload.setText (row != nullptr ? ControlRowFormat::payloadText (*row) : juce::String(), false);
    copyButton.setEnabled (row != nullptr);
}

void ControlView::showCounts()
{
    auto text = MessageRateMeter::withThousands (rows.getTotalReceived()) + " frames";
    // The dropped part appears only once something was dropped.
    if (rows.getTotalDropped() > 0)
        text << ", " << MessageRateMeter::withThousands (rows.getTotalDropped()) << " dropped";
    countLabel.setText (text, juce::dontSendNotification);
}

void ControlView::copyPayload()
{
    // Copies the editor's text, which is the selected row's payloadText, including any cut note.
    if (selected != 0)
        juce::SystemClipboard::copyTextToClipboard (payload.getText());
}

void ControlView::exportRows()
{
    if (dialogs == nullptr)
        return;

    const auto file = dialogs->chooseFileToSave ("Export control frames as...", "*.syx;*.txt",
                                                 SuggestedFile::inDocuments ("Control", "Control", ".syx"));
    // A default File means the dialog was cancelled.
    if (file == juce::File())
        return;

    // The format follows the chosen extension; anything other than .syx or .txt comes back as a
    // failure with its reason.
    const auto written = ControlFrameExport::write (rows, file);

    if (written.wasOk())
        dialogs->showMessage ("Export control frames", juce::String (rows.size()) + " frames were written to "
                                                           + file.getFullPathName() + ".");
    else
        dialogs->showMessage ("Export control frames", "The frames could not be written to " + file.getFullPathName()
                                                           + ". " + written.getErrorMessage());
}

void ControlView::resized()
{
    auto area = getLocalBounds();
    // A 40-pixel strip at the bottom holds the buttons and the count; the payload takes two fifths
    // of what remains, and the table takes the rest.
    auto strip = area.removeFromBottom (40);
    payload.setBounds (area.removeFromBottom (area.getHeight() * 2 / 5).reduced (0, 4));
    table.setBounds (area);

    // Buttons fill from the right with Clear outermost, each 110 wide with 8-pixel margins; the
    // count label gets the space left over.
    clearButton.setBounds (strip.removeFromRight (110).reduced (8));
    exportButton.setBounds (strip.removeFromRight (110).reduced (8));
    copyButton.setBounds (strip.removeFromRight (110).reduced (8));
    countLabel.setBounds (strip.reduced (8, 8));

    // Again now that the table has its width: the columns fill it.
    table.getTable().getHeader().setStretchToFitActive (true);
}
