#pragma once

#include "presets/ControlList.h"
#include "presets/PresetView.h"
#include "widgets/UndoHistory.h"

// The one writer of the preset's control edits. It takes the preset view's
// requests (the editor's Save and Remove) as steps of one undo history; the
// edits stay unsent until "Send to controller", after which the history starts
// again from the sent document. A document from the controller that replaces
// the list otherwise clears the history, and the view's strip says so when
// there was something to undo or redo. Message thread only.
class PresetEditHistory
{
public:
    static constexpr const char* historyLostNotice = "The controller's preset changed; nothing is left to undo.";

    PresetEditHistory (ControlList& list, PresetView& view);

    void save (int page, int slot, const juce::String& name, const juce::String& colour);
    void remove (int page, int slot);
    void undo();
    void redo();

    // The controller took an upload ("Send to controller", "Load preset"): the
    // history starts again from what it now holds.
    void uploadAcknowledged();

    // Replaces the list with the controls of a parsed preset document and shows them.
    void documentLoaded (const juce::var& document, const juce::String& text);

    // The same, for a document someone else has loaded into the list already;
    // previousText is the document the list held before.
    void documentReplaced (const juce::String& previousText);

    const UndoHistory& getHistory() const noexcept { return history; }

private:
    // One record's state before or after a step.
    struct Edit
    {
        int index = -1;
        ControlRecord record;
    };

    void perform (int index, const ControlRecord& after, const juce::String& name);
    void apply (const Edit& edit);
    void forgetHistory (bool sayWhy);

    ControlList& list;
    PresetView& view;
    UndoHistory history;

    JUCE_DECLARE_NON_COPYABLE (PresetEditHistory)
};
