/*
 * Builds the preset tab: 36 empty cells laid out by a juce::Grid, one tile over each cell that
 * holds a present control of the current page, and buttons whose presses go to the owner's
 * callbacks. The view only reads the list through `model`; edits leave through onSaveRequested and
 * onRemoveRequested, which follow() points at a PresetEditHistory, and that history's listener
 * calls come back into refresh(). refresh() deletes every tile, makes them again from the list,
 * and updates which buttons are enabled. resized() places the header, footer and grid first, then
 * moves each tile onto the bounds its cell has just been given.
 */
#include "presets/PresetView.h"

// `model` is the list passed in until follow() replaces it; before that, Save and Remove in the
// editor reach nobody unless the owner sets the two request callbacks.
PresetView::PresetView (const ControlList& controlList)
    : model (&controlList)
{
    // The cells are added before any tile, so tiles added later by refresh() sit in front of them.
    for (auto& slot : slots)
        addAndMakeVisible (slot);

    loadButton.setButtonText ("Load preset");
    loadButton.onClick = [this] { if (onLoadPreset) onLoadPreset(); };
    addAndMakeVisible (loadButton);

    sendButton.setButtonText ("Send to controller");
    sendButton.onClick = [this] { if (onSendToController) onSendToController(); };
    addAndMakeVisible (sendButton);

    saveAsButton.setButtonText ("Save preset as...");
    saveAsButton.onClick = [this] { if (onSavePresetAs) onSavePresetAs(); };
    addAndMakeVisible (saveAsButton);

    openFileButton.setButtonText ("Open preset file...");
    openFileButton.onClick = [this] { if (onOpenPresetFile) onOpenPresetFile(); };
    addAndMakeVisible (openFileButton);

    saveFileButton.setButtonText ("Save file");
    saveFileButton.setTooltip ("Write the edits back into the preset file");
    saveFileButton.onClick = [this] { if (onSaveFile) onSaveFile(); };
    // Hidden until showSource() names a file.
    addChildComponent (saveFileButton);

    controllerButton.setButtonText ("Back to controller");
    controllerButton.setTooltip ("Show the controller's preset again");
    controllerButton.onClick = [this] { if (onShowController) onShowController(); };
    addChildComponent (controllerButton);

    sourceLabel.setText ("Controller", juce::dontSendNotification);
    sourceLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (sourceLabel);

    addAndMakeVisible (pageList);
    addAndMakeVisible (undoButtons);
    addChildComponent (notice);
    addChildComponent (controlDetail);


    pageList.onChange = [this] { pageChanged(); };

    // Every edit shows at once and changes what there is to send.
    controlDetail.onSaveRequested = [this] (const ControlRecord& edited)
    {
        if (onSaveRequested)
            onSaveRequested (edited.page, edited.slotIndex, edited.name, edited.colour);
        refresh();
    };
    controlDetail.onRemoveRequested = [this] (const ControlRecord& removed)
    {
        if (onRemoveRequested)
            onRemoveRequested (removed.page, removed.slotIndex);
        refresh();
    };

    // Items are added in array order, so grid item i lays out slots[i], and a tile for slot index
    // i takes that cell's bounds.
    Slot::setUpGrid (grid);
    for (auto& slot : slots)
        grid.items.add (juce::GridItem (slot));

    for (int i = 0; i < cellsPerPage; ++i)
        slots[(size_t) i].setup (currentPage, i);

    // Listening to the children too lets mouseUp() see releases whose event component is a tile.
    addMouseListener (this, true);
    updateButtons();
}

PresetView::~PresetView()
{
    // The history outlives the view, so it is detached here; otherwise it would keep calling a
    // destroyed listener.
    if (edits != nullptr)
    {
        edits->removeListener (this);
        edits->removeHistoryListener (&undoButtons);
    }
    removeMouseListener (this);
}

void PresetView::follow (PresetEditHistory& e)
{
    // Detaching from the earlier history first means only one history calls this view and the undo
    // buttons.
    if (edits != nullptr)
    {
        edits->removeListener (this);
        edits->removeHistoryListener (&undoButtons);
    }

    edits = &e;
    model = &e.getControls();
    // The lambdas keep a reference to `e`, which holds only because the edits outlive the view.
    onSaveRequested = [&e] (int page, int slot, const juce::String& name, const juce::String& colour)
    {
        e.save (page, slot, name, colour);
    };
    onRemoveRequested = [&e] (int page, int slot) { e.remove (page, slot); };
    undoButtons.onUndo = [&e] { e.undo(); };
    undoButtons.onRedo = [&e] { e.redo(); };
    e.addListener (this);
    e.addHistoryListener (&undoButtons);
    // Clears a notice left by the earlier history, such as the history-lost line.
    showNotice ({});
    refresh();
}

void PresetView::showSource (const juce::String& fileName)
{
    shownFile = fileName;
    // An empty name shows "Controller"; "a.txt" shows "File: a.txt". The tooltip repeats the text
    // because the label may squeeze it to 0.7 of its width.
    sourceLabel.setText (fileName.isEmpty() ? juce::String ("Controller") : "File: " + fileName, juce::dontSendNotification);
    sourceLabel.setTooltip (sourceLabel.getText());
    saveFileButton.setVisible (isShowingFile());
    controllerButton.setVisible (isShowingFile());
    updateButtons();
    // The top strip is laid out differently for a file, so the layout is redone at once.
    resized();
}

void PresetView::pageChanged()
{
    // Ids are the 0-based page plus one, so id 3 shows page 2.
    currentPage = pageList.getSelectedId() - 1;
    refresh();

    if (onPageChange)
        onPageChange (currentPage);
}

void PresetView::refresh()
{
    // The editor is closed because the tile it was opened from is about to be deleted.
    controlDetail.close();

    for (int i = 0; i < cellsPerPage; ++i)
        slots[(size_t) i].setup (currentPage, i);

    // The tiles leave the child list before clear() deletes them.
    for (auto* tile : controls)
        removeChildComponent (tile);
    controls.clear();

    for (int i = 0; i < model->size(); ++i)
    {
        const auto& record = (*model)[i];

        // Skips records of other pages, absent ones, and any slot outside 0 to 35, which would
        // index past the cells.
        if (record.page != currentPage || ! record.present || record.slotIndex < 0 || record.slotIndex >= cellsPerPage)
            continue;

        // Starting from the cell's bounds places the tile at once, without waiting for resized().
        auto* tile = controls.add (new Control (record.page, record.slotIndex, record.name, record.type, record.colour,
                                               slots[(size_t) record.slotIndex].getBounds()));
        // Pressed from the keyboard (a click comes through mouseUp): typing goes into the name.
        tile->onPress = [this, page = record.page, slot = record.slotIndex]
        {
            openEditor (page, slot);
            controlDetail.startEditingName();
        };
        addAndMakeVisible (tile);
    }

    updateButtons();
    repaint();
}

void PresetView::updateButtons()
{
    // A file's preset is sent whole, edited or not; the controller's only when edited.
    sendButton.setEnabled (isShowingFile() ? model->getDocumentText().isNotEmpty() : model->hasEdits());
    // "Save preset as..." needs a document to write, for the controller's preset or a file's.
    saveAsButton.setEnabled (model->getDocumentText().isNotEmpty());
    // "Save file" only once a shown file has edits.
    saveFileButton.setEnabled (isShowingFile() && model->hasEdits());
}

void PresetView::openEditor (int page, int slot)
{
    const auto index = model->indexAt (page, slot);
    // No control at that place: nothing opens.
    if (index < 0)
        return;

    controlDetail.load ((*model)[index]);
    controlDetail.setVisible (true);
    // false: comes to the front without taking keyboard focus.
    controlDetail.toFront (false);
}

void PresetView::mouseUp (const juce::MouseEvent& event)
{
    // A press and release on one tile, without a drag, opens its editor.
    auto* tile = dynamic_cast<Control*> (event.eventComponent);

    // The source must be one of the current tiles, not a cell, a button or the editor, and
    // mouseWasClicked() rules out drags.
    if (tile == nullptr || ! controls.contains (tile) || ! event.mouseWasClicked())
        return;

    // A press that moved off the tile before the release opens nothing.
    if (! tile->getLocalBounds().contains (event.getPosition()))
        return;

    openEditor (tile->getPage(), tile->getSlotIndex());
}

bool PresetView::keyPressed (const juce::KeyPress& key)
{
    // Returns whether Undo or Redo took the key, so other keys pass on.
    return undoButtons.handleKey (key);
}

void PresetView::showNotice (const juce::String& text)
{
    notice.show (text);
}

void PresetView::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void PresetView::resized()
{
    // Clamps negative sizes so the rectangles below never go negative.
    const auto width = juce::jmax (0, getWidth());
    const auto height = juce::jmax (0, getHeight());

    auto area = juce::Rectangle<int> (0, 0, width, height);
    // Header and footer are 40 high each; the grid gets what is left between them.
    const auto header = area.removeFromTop (juce::jmin (height, 40));
    auto footer = area.removeFromBottom (40);

    const auto quarter = width / 4;
    // The page list fills the right quarter inset by 7: at width 800 the quarter is 200, so x =
    // 607, width 186, height 26.
    pageList.setBounds (width - quarter + 7, 7, juce::jmax (0, quarter - 14), juce::jmax (0, header.getHeight() - 14));

    // The editor covers the whole view, header and footer included.
    controlDetail.setBounds (0, 0, width, height);

    // Left of the page selector: "Open preset file...", whose preset is shown,
    // and for a file its "Save file" and "Back to controller".
    auto strip = juce::Rectangle<int> (0, header.getY(), juce::jmax (0, width - quarter), header.getHeight()).reduced (8, 8);
    openFileButton.setBounds (strip.removeFromLeft (juce::jmin (strip.getWidth(), 140)));
    strip.removeFromLeft (8);
    if (isShowingFile())
    {
        // Taken from the right: "Back to controller" up to 140, a gap of 8, "Save file" up to 80,
        // a gap of 8; the label gets the rest.
        controllerButton.setBounds (strip.removeFromRight (juce::jmin (strip.getWidth(), 140)));
        strip.removeFromRight (8);
        saveFileButton.setBounds (strip.removeFromRight (juce::jmin (strip.getWidth(), 80)));
        strip.removeFromRight (8);
    }
    sourceLabel.setBounds (strip);

    // Right to left: "Load preset", "Send to controller", "Save preset as...".
    const auto place = [&footer] (juce::Button& button, int areaWidth)
    {
        // Each cell is inset by 8 around a 24-high button, so loadButton's 120-wide cell gives a
        // 104-wide button.
        const auto cell = footer.removeFromRight (areaWidth);
        button.setBounds (cell.getX() + 8, cell.getY() + 8, juce::jmax (0, cell.getWidth() - 16), 24);
    };
    place (loadButton, 120);
    place (sendButton, 150);
    place (saveAsButton, 150);

    // Left of them: Undo and Redo, then the notice in what remains.
    const auto left = footer.withTrimmedLeft (8).withTrimmedRight (8);
    undoButtons.setBounds (left.getX(), footer.getY() + 8, juce::jmin (136, left.getWidth()), 24);
    // The notice runs from 8 past the undo buttons to the footer's right edge less 8, so it is 0
    // wide when there is no room.
    notice.setBounds (undoButtons.getRight() + 8, footer.getY() + 8, juce::jmax (0, left.getRight() - undoButtons.getRight() - 8), 24);

    // The tiles are moved after performLayout(), since they copy the bounds the cells get here.
    grid.performLayout (area);

    for (auto* tile : controls)
        tile->setBounds (slots[(size_t) tile->getSlotIndex()].getBounds());
}
