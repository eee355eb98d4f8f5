#pragma once

#include "widgets/Theme.h"
#include "snapshots/SnapshotRecord.h"
#include "widgets/ActionButton.h"
#include "widgets/ColourPicker.h"
#include "widgets/TextInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The snapshot editor, shown by the snapshot view over its whole area: position
// (read-only), name and colour, and "Remove", "Cancel", "Save". The editor works
// on its own copy of the record; Save and Remove each report an action through
// onFinished at once (the view applies it to the list) and then send a change
// message; the owner takes the actions with takeActions(). Message thread only.
class SnapshotDetail : public juce::Component,
                       public juce::ChangeBroadcaster
{
public:
    // One use of "Save" or "Remove", with the record as it was right after it.
    struct Action
    {
        juce::String action;
        int bank = 0;
        int slot = 0;
        SnapshotRecord record;
    };

    SnapshotDetail();

    // Loads a copy of a record into the editor; the view shows the editor right after.
    void setSnapshot (const SnapshotRecord& record);

    // Hides the editor and forgets its record, which may have left the list:
    // nothing can be saved after this.
    void close();

    bool isEditing() const noexcept { return editing; }

    // Every action since the last call, oldest first. Change messages are
    // coalesced; the actions are not, so each one reaches the controller once.
    std::vector<Action> takeActions();

    // Called right after each Save or Remove, also when the button was worked
    // from the keyboard, with that action; the view applies it to the list and
    // rebuilds its tiles.
    std::function<void (const Action&)> onFinished;

    // The last action ("Save" or "Remove"), its bank and slot; empty at first.
    juce::String action;
    int actionBank = 0;
    int actionSlot = 0;

    TextInput& getNameInput() noexcept          { return nameInput; }
    TextInput& getProgramInfo() noexcept        { return programInfo; }
    ColourPicker& getColourPicker() noexcept    { return colourPicker; }
    ActionButton& getRemoveButton() noexcept    { return removeButton; }
    ActionButton& getCancelButton() noexcept    { return cancelButton; }
    ActionButton& getSaveButton() noexcept      { return saveButton; }
    const SnapshotRecord& getEdited() const     { return edited; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void save();
    void remove();
    void finish (const juce::String& actionName);

    SnapshotRecord edited;
    bool editing = false;
    std::vector<Action> pending;

    TextInput nameInput { "Snapshot name", true };
    TextInput programInfo { "Program info", false };
    ColourPicker colourPicker { "Colour" };
    ActionButton removeButton { actionRemove };
    ActionButton cancelButton { actionCancel };
    ActionButton saveButton { actionSave };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotDetail)
};
