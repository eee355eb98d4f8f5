#pragma once

#include "presets/ControlRecord.h"
#include "widgets/ActionButton.h"
#include "widgets/ColourPicker.h"
#include "widgets/TextInput.h"

#include <functional>

// The editor panel for one control of the current preset: name, colour, and
// "Remove", "Cancel", "Save". It lies hidden over the whole preset view and
// works on the control list's records in place.
// Message thread only.
class ControlDetail : public juce::Component
{
public:
    ControlDetail();

    // Called once for every "Save" and every "Remove", right after the record
    // changed, with the action's name and the control's page and slot.
    std::function<void (const juce::String& action, int page, int slot)> onEdit;

    // Makes `record` the one that "Save" and "Remove" change and fills the
    // fields from it; does not show the panel. The record must stay where it is
    // while the panel is visible: the view hides the panel before the list is
    // rebuilt.
    void loadRecord (ControlRecord& record);

    // The last action that closed the panel with a change, and its page and slot.
    const juce::String& getAction() const noexcept { return action; }
    int getActionPage() const noexcept             { return actionPage; }
    int getActionSlot() const noexcept             { return actionSlot; }
    const ControlRecord& getEdited() const noexcept { return edited; }

    TextInput& getNameInput() noexcept             { return nameInput; }
    ColourPicker& getColourPicker() noexcept       { return colourPicker; }
    ActionButton& getRemoveButton() noexcept       { return removeButton; }
    ActionButton& getCancelButton() noexcept       { return cancelButton; }
    ActionButton& getSaveButton() noexcept         { return saveButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void save();
    void remove();
    void cancel();
    void report (const juce::String& newAction);

    ControlRecord edited;
    ControlRecord* target = &edited;
    juce::String action;
    int actionPage = 0;
    int actionSlot = 0;
    TextInput nameInput { "Control name", true };
    ColourPicker colourPicker { "Colour" };
    ActionButton removeButton;
    ActionButton cancelButton;
    ActionButton saveButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlDetail)
};
