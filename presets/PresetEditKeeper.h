#pragma once

#include "widgets/UserDialogs.h"
#include "presets/ControlList.h"

#include <juce_events/juce_events.h>

#include <functional>

// Decides what a preset document from the controller does to a control list
// with unsent edits. Without edits, or when the document already holds the
// edited controls (the edits were sent and read back), it replaces the list.
// The document the edits were made on, read again after a tab switch or a
// reconnection, changes nothing. A different one makes it ask, later from the
// message loop, whether to discard the edits; "Keep editing" leaves the list
// as it is, and that same document is not asked about again.
// Message thread only.
class PresetEditKeeper : private juce::AsyncUpdater
{
public:
    static constexpr const char* questionTitle = "Preset changed";
    static constexpr const char* questionText = "The controller's preset changed. Discard your unsent edits?";
    static constexpr const char* discardText = "Discard";
    static constexpr const char* keepText = "Keep editing";

    // replace loads a document into the list and everything that shows it.
    PresetEditKeeper (const ControlList& list, UserDialogs& dialogs, std::function<void (const juce::String&)> replace);
    ~PresetEditKeeper() override;

    void documentArrived (const juce::String& documentText);

    // Whether a document waits for the user's answer.
    bool isQuestionPending() const noexcept { return pending.isNotEmpty(); }

private:
    void handleAsyncUpdate() override;
    bool replacesWithoutLoss (const juce::String& documentText) const;
    bool editsAreOn (const juce::String& documentText) const;

    const ControlList& list;
    UserDialogs& dialogs;
    std::function<void (const juce::String&)> replace;

    juce::String pending;   // the newest document waiting for an answer
    juce::String declined;  // the document the user chose to keep editing over
    bool asking = false;

    JUCE_DECLARE_NON_COPYABLE (PresetEditKeeper)
};
