#include "snapshots/SnapshotDetail.h"

SnapshotDetail::SnapshotDetail()
{
    removeButton.onClick = [this] { remove(); };
    cancelButton.onClick = [this] { close(); };
    saveButton.onClick = [this] { save(); };
    nameInput.onTextChange = [this] { edited.name = nameInput.getText(); };
    colourPicker.onColourChange = [this] (juce::String hex) { edited.color = hex; };

    addAndMakeVisible (programInfo);
    addAndMakeVisible (nameInput);
    addAndMakeVisible (colourPicker);
    addAndMakeVisible (removeButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);
}

void SnapshotDetail::setSnapshot (const SnapshotRecord& record)
{
    editing = true;
    edited = record;
    nameInput.setText (record.name, juce::dontSendNotification);
    programInfo.setText (juce::String::formatted ("%d-%02d", record.bankNumber + 1, record.slot + 1),
                         juce::dontSendNotification);
    colourPicker.setSelectedColour (record.color);
}

void SnapshotDetail::close()
{
    editing = false;
    setVisible (false);
}

void SnapshotDetail::save()
{
    if (editing)
        finish (actionSave);
}

void SnapshotDetail::remove()
{
    if (editing)
        finish (actionRemove);
}

void SnapshotDetail::finish (const juce::String& actionName)
{
    action = actionName;
    actionBank = edited.bankNumber;
    actionSlot = edited.slot;
    // A removal carries the emptied place.
    const Action done { action, actionBank, actionSlot,
                        actionName == actionRemove ? SnapshotRecord { actionSlot, actionBank, {}, {} } : edited };
    pending.push_back (done);
    sendChangeMessage();
    close();

    if (onFinished)
        onFinished (done);
}

std::vector<SnapshotDetail::Action> SnapshotDetail::takeActions()
{
    return std::exchange (pending, {});
}

void SnapshotDetail::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void SnapshotDetail::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    auto upper = juce::Rectangle<int> (0, 0, w, juce::jmax (0, h - 40)).reduced (8);
    auto column = upper.withWidth (juce::jmin (184, juce::jmax (0, w - 16)));

    for (auto* field : { static_cast<juce::Component*> (&programInfo), static_cast<juce::Component*> (&nameInput),
                         static_cast<juce::Component*> (&colourPicker) })
        field->setBounds (column.removeFromTop (juce::jmin (55, column.getHeight())));

    saveButton.setBounds (juce::jmax (0, w - 112), h - 32, 104, 24);
    cancelButton.setBounds (juce::jmax (0, w - 232), h - 32, 104, 24);
    removeButton.setBounds (8, h - 32, juce::jmax (0, juce::jmin (120, w - 240) - 16), 24);
}
