#pragma once

#include "widgets/ActionButton.h"
#include "widgets/ColourPicker.h"
#include "widgets/TextInput.h"

#include <vector>

// The editor panel that a grid view lays over its whole area for one record
// (a preset control, a snapshot): optional read-only fields, the name, the
// colour, and "Remove" at the bottom left, "Cancel" and "Save" at the bottom
// right. It edits a copy of the record's name and colour and never changes a
// record itself: Save and Remove close the panel and then ask the derived
// editor to report the request, so whoever is told may rebuild the view under
// the panel. Cancel only closes it. While it is open, Tab goes round its own
// controls only: those it covers are out of reach. Message thread only.
class RecordEditor : public juce::Component
{
public:
    explicit RecordEditor (const juce::String& nameCaption);
    ~RecordEditor() override;

    // Hides the editor and forgets its record, which may have left the list:
    // nothing can be saved after this.
    void close();

    // For a panel opened from the keyboard: the focus goes into the name, its
    // text selected, so that typing replaces it.
    void startEditingName();

    // Between open() and close(); Save and Remove act only then, and only while shown.
    bool isEditing() const noexcept { return editing; }

    TextInput& getNameInput() noexcept          { return nameInput; }
    ColourPicker& getColourPicker() noexcept    { return colourPicker; }
    ActionButton& getRemoveButton() noexcept    { return removeButton; }
    ActionButton& getCancelButton() noexcept    { return cancelButton; }
    ActionButton& getSaveButton() noexcept      { return saveButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    // Fills name and colour from the record; the view shows the editor right after.
    void open (const juce::String& name, const juce::String& colour);

    // A field shown above the name; in the order added.
    void addFieldAbove (juce::Component& field);

    const juce::String& getEditedName() const noexcept   { return editedName; }
    const juce::String& getEditedColour() const noexcept { return editedColour; }

    // Called after the panel closed on Save, respectively Remove.
    virtual void saveRequested() = 0;
    virtual void removeRequested() = 0;

private:
    void finish (bool save);

    bool editing = false;
    juce::String editedName;
    juce::String editedColour;
    std::vector<juce::Component*> fieldsAbove;

    TextInput nameInput;
    ColourPicker colourPicker { "Colour" };
    ActionButton removeButton;
    ActionButton cancelButton;
    ActionButton saveButton;

    JUCE_DECLARE_NON_COPYABLE (RecordEditor)
};
