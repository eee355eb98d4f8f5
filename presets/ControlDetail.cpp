#include "presets/ControlDetail.h"
#include "widgets/Theme.h"

ControlDetail::ControlDetail()
    : removeButton (actionRemove),
      cancelButton (actionCancel),
      saveButton (actionSave)
{
    removeButton.onClick = [this] { remove(); };
    cancelButton.onClick = [this] { cancel(); };
    saveButton.onClick = [this] { save(); };
    nameInput.onTextChange = [this] { edited.name = nameInput.getText(); };
    colourPicker.onColourChange = [this] (juce::String hex) { edited.colour = hex; };

    addAndMakeVisible (nameInput);
    addAndMakeVisible (colourPicker);
    addAndMakeVisible (removeButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);
}

void ControlDetail::loadRecord (ControlRecord& record)
{
    target = &record;
    edited = record;
    nameInput.setText (record.name, juce::dontSendNotification);
    colourPicker.setSelectedColour (record.colour);
}

void ControlDetail::save()
{
    // A new preset document may have closed the panel between press and
    // release; the record it was editing is gone then.
    if (! isVisible())
        return;

    target->name = edited.name;
    target->colour = edited.colour;
    report (actionSave);
}

void ControlDetail::remove()
{
    if (! isVisible())
        return;

    target->name = {};
    target->colour = {};
    target->present = false;
    report (actionRemove);
}

void ControlDetail::cancel()
{
    setVisible (false);
}

void ControlDetail::report (const juce::String& newAction)
{
    action = newAction;
    actionPage = edited.page;
    actionSlot = edited.slotIndex;

    // Hidden first, so whoever is told may rebuild the view under the panel.
    setVisible (false);

    if (onEdit)
        onEdit (action, actionPage, actionSlot);
}

void ControlDetail::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void ControlDetail::resized()
{
    const auto width = juce::jmax (0, getWidth());
    const auto height = juce::jmax (0, getHeight());

    auto area = juce::Rectangle<int> (0, 0, width, height);
    auto footer = area.removeFromBottom (40);
    const auto content = area.reduced (8);

    const auto column = juce::jmin (content.getWidth(), 184);
    const auto nameHeight = juce::jmin (content.getHeight(), 55);
    nameInput.setBounds (content.getX(), content.getY(), column, nameHeight);
    colourPicker.setBounds (content.getX(), content.getY() + nameHeight, column,
                            juce::jmax (0, juce::jmin (content.getHeight() - nameHeight, 55)));

    saveButton.setBounds (footer.removeFromRight (120).reduced (8));
    cancelButton.setBounds (footer.removeFromRight (120).reduced (8));
    removeButton.setBounds (footer.removeFromLeft (120).reduced (8));
}
