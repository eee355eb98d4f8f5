/*
 * Wires the panel's buttons and inputs to a private copy of the name and colour. open() fills that
 * copy and the inputs. Edits change only the copy. Save and Remove go through finish(), which
 * closes the panel before calling the derived saveRequested() or removeRequested(). resized()
 * stacks the fields added with addFieldAbove() above the name and the colour picker.
 */
#include "widgets/RecordEditor.h"
#include "widgets/Theme.h"

RecordEditor::RecordEditor (const juce::String& nameCaption)
    : nameInput (nameCaption, true),
      removeButton (actionRemove),
      cancelButton (actionCancel),
      saveButton (actionSave)
{
    removeButton.onClick = [this] { finish (false); };
    cancelButton.onClick = [this] { close(); };
    saveButton.onClick = [this] { finish (true); };
    // The copies follow every edit, so the derived editor's getEdited() reads the current values
    // without asking the inputs.
    nameInput.onTextChange = [this] { editedName = nameInput.getText(); };
    colourPicker.onColourChange = [this] (juce::String hex) { editedColour = hex; };

    // A keyboard focus container keeps Tab among the panel's own controls.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    addAndMakeVisible (nameInput);
    addAndMakeVisible (colourPicker);
    addAndMakeVisible (removeButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);
}

RecordEditor::~RecordEditor() = default;

void RecordEditor::open (const juce::String& name, const juce::String& colour)
{
    editing = true;
    editedName = name;
    editedColour = colour;
    // With dontSendNotification no onTextChange runs here, so editedName is set directly one line
    // above.
    nameInput.setText (name, juce::dontSendNotification);
    colourPicker.setSelectedColour (colour);
}

void RecordEditor::startEditingName()
{
    // While the panel is not on screen, the name editor is not opened.
    if (! isShowing())
        return;

    nameInput.showEditor();
    if (auto* editor = nameInput.getCurrentTextEditor())
        editor->selectAll();
}

void RecordEditor::addFieldAbove (juce::Component& field)
{
    fieldsAbove.push_back (&field);
    addAndMakeVisible (field);
}

void RecordEditor::close()
{
    editing = false;
    setVisible (false);
}

void RecordEditor::finish (bool save)
{
    // A new list may have closed or hidden the panel between press and
    // release; the record it was editing may be gone then.
    if (! editing || ! isVisible())
        return;

    // The panel closes first, so a handler that rebuilds the view or opens the panel again finds
    // it already closed.
    close();

    if (save)
        saveRequested();
    else
        removeRequested();
}

void RecordEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void RecordEditor::resized()
{
    auto area = juce::Rectangle<int> (0, 0, juce::jmax (0, getWidth()), juce::jmax (0, getHeight()));
    // For 400 x 300, the footer is the strip from y 260 to 300 and the column is (8, 8, 184, 244).
    auto footer = area.removeFromBottom (40);
    auto column = area.reduced (8);
    column.setWidth (juce::jmin (column.getWidth(), 184));

    auto fields = fieldsAbove;
    fields.push_back (&nameInput);
    fields.push_back (&colourPicker);
    for (auto* field : fields)
        field->setBounds (column.removeFromTop (juce::jmin (55, column.getHeight())));

    // Each button takes a 120 px cell reduced by 8, so it is 104 x 24; at a width of 400, Save
    // sits at x 288, Cancel at x 168 and Remove at x 8.
    saveButton.setBounds (footer.removeFromRight (120).reduced (8));
    cancelButton.setBounds (footer.removeFromRight (120).reduced (8));
    removeButton.setBounds (footer.removeFromLeft (120).reduced (8));
}
