#pragma once

#include "presets/ControlList.h"
#include "widgets/UndoHistory.h"

// The one writer of the preset's control list: it loads the controller's
// documents into it and takes the preset view's requests (the editor's Save
// and Remove) as steps of one undo history; the edits stay unsent until "Send
// to controller", after which the history starts again from the sent document.
// A document from the controller that replaces the list otherwise clears the
// history. It knows no view: views listen. Message thread only.
class PresetEditHistory
{
public:
    // What the edits announce, each at once from the call that caused it.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // An edit, or its undo or redo, changed the list.
        virtual void controlsEdited() {}
        // A document replaced the list.
        virtual void controlsReplaced() {}
        // A document from the controller took steps that could still be undone or redone.
        virtual void historyLost() {}
    };

    PresetEditHistory() = default;

    // The controls as the app shows them; only the edit history changes them.
    const ControlList& getControls() const noexcept { return list; }

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // The Undo and Redo buttons follow the history (see UndoHistory::addListener).
    void addHistoryListener (juce::ChangeListener* listener)    { history.addListener (listener); }
    void removeHistoryListener (juce::ChangeListener* listener) { history.removeListener (listener); }

    void save (int page, int slot, const juce::String& name, const juce::String& colour);
    void remove (int page, int slot);
    void undo();
    void redo();

    // The controller took an upload ("Send to controller", "Load preset"): the
    // history starts again from what it now holds.
    void uploadAcknowledged();

    // Replaces the list with the controls of a parsed preset document, with its text.
    void documentLoaded (const juce::var& document, const juce::String& text);

    // The same for a document the user chose (a file opened or just saved):
    // the history starts again from it, and nothing is announced as lost.
    void startFrom (const juce::var& document, const juce::String& text);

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
    void announce (void (Listener::*event)());

    ControlList list;
    UndoHistory history;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (PresetEditHistory)
};
