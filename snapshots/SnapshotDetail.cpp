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

void SnapshotDetail::setSnapshot (SnapshotRecord& record)
{
    target = &record;
    edited = record;
    nameInput.setText (record.name, juce::dontSendNotification);
    programInfo.setText (juce::String::formatted ("%d-%02d", record.bankNumber + 1, record.slot + 1),
                         juce::dontSendNotification);
    colourPicker.setSelectedColour (record.color);
}

void SnapshotDetail::close()
{
    target = nullptr;
    setVisible (false);
}

void SnapshotDetail::save()
{
    if (target == nullptr)
        return;

    target->name = edited.name;
    target->color = edited.color;
    finish (actionSave);
}

void SnapshotDetail::remove()
{
    if (target == nullptr)
        return;

    target->color = {};
    target->name = {};
    target->inUse = false;
    finish (actionRemove);
}

void SnapshotDetail::finish (const juce::String& actionName)
{
    action = actionName;
    actionBank = edited.bankNumber;
    actionSlot = edited.slot;
    pending.push_back ({ action, actionBank, actionSlot, *target });
    sendChangeMessage();
    close();

    if (onFinished)
        onFinished();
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
