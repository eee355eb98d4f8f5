#pragma once

#include "monitoring/ControlFrameRows.h"
#include "monitoring/RowTable.h"

class UserDialogs;

// The "Control" tab: every frame the app and the controller exchanged on the
// control port, newest at the bottom, each with the answer the link paired it
// with and the round trip; below, the selected frame's payload with "Copy",
// and "Export..." for the whole table (.syx or .txt) and "Clear". Message
// thread only.
class ControlView : public juce::Component
{
public:
    // Exporting asks through the dialogs; without them there is nothing to export to.
    explicit ControlView (UserDialogs* dialogs = nullptr);

    // A batch from the link (see ControlFrameRecorder).
    void addFrames (ControlFrameRecorder::Taken& taken);
    void clear();

    // Asks for a target file and writes the rows to it (ControlFrameExport),
    // in the format of the chosen extension; says where they went or why not.
    void exportRows();
    // Puts the selected frame's payload on the system clipboard.
    void copyPayload();

    const ControlFrameRows& getRows() const noexcept { return rows; }
    RowTable& getRowTable() noexcept                 { return table; }
    juce::String getPayloadText() const              { return payload.getText(); }
    juce::String getCountText() const                { return countLabel.getText(); }

    void resized() override;

private:
    void selectionChanged();
    void showCounts();

    UserDialogs* dialogs;
    ControlFrameRows rows;
    RowTable table;
    juce::TextEditor payload;
    juce::Label countLabel;
    juce::TextButton copyButton { "Copy" }, exportButton { "Export..." }, clearButton { "Clear" };
    AnswerQueue::Tag selected = 0; // the selected frame, kept selected as rows come and go

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlView)
};
