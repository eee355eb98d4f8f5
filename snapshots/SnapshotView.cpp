#include "widgets/Theme.h"
#include "snapshots/SnapshotView.h"

SnapshotView::SnapshotView (const SnapshotList& list)
    : snapshots (&list)
{
    for (auto& cell : cells)
        cell = std::make_unique<Slot>();

    Slot::setUpGrid (grid);
    grid.autoFlow = juce::Grid::AutoFlow::row;
    for (auto& cell : cells)
        grid.items.add (juce::GridItem (*cell));

    for (auto& cell : cells)
        addAndMakeVisible (*cell);
    addAndMakeVisible (bankList);
    addAndMakeVisible (backUpButton);
    addAndMakeVisible (restoreButton);
    addAndMakeVisible (undoButtons);
    addChildComponent (notice);
    addAndMakeVisible (openBackupButton);
    addChildComponent (saveBackupButton);
    addChildComponent (controllerButton);
    addChildComponent (compareButton);
    addAndMakeVisible (sourceLabel);
    addChildComponent (detail);

    backUpButton.setName ("Back up");
    restoreButton.setName ("Restore");
    openBackupButton.setName ("Open backup");
    saveBackupButton.setName ("Save backup");
    controllerButton.setName ("Back to controller");
    compareButton.setName ("Compare with controller");
    compareButton.setTooltip ("Marks where this file differs from the controller's snapshots");
    sourceLabel.setName ("Shown snapshots");
    backUpButton.onClick = [this] { if (onBackUp) onBackUp(); };
    restoreButton.onClick = [this] { if (onRestore) onRestore(); };
    openBackupButton.onClick = [this] { if (onOpenBackup) onOpenBackup(); };
    saveBackupButton.onClick = [this] { if (onSaveBackup) onSaveBackup(); };
    controllerButton.onClick = [this] { if (onShowController) onShowController(); };
    compareButton.onClick = [this] { if (onCompare) onCompare(); };
    showControllerSource();
    bankList.onChange = [this] { bankSelected(); };

    // The editor has closed when it asks; the grid shows the list as it is then.
    detail.onSaveRequested = [this] (const SnapshotRecord& edited)
    {
        if (onSaveRequested)
            onSaveRequested (edited);
        refresh();
    };
    detail.onRemoveRequested = [this] (const SnapshotRecord& removed)
    {
        if (onRemoveRequested)
            onRemoveRequested (removed.bankNumber, removed.slot);
        refresh();
    };

    addMouseListener (this, true);
    refresh();
}

SnapshotView::~SnapshotView()
{
    stopFollowing();
    removeMouseListener (this);
}

void SnapshotView::stopFollowing()
{
    if (writer != nullptr)
    {
        writer->removeListener (this);
        writer->removeHistoryListener (&undoButtons);
    }
    writer = nullptr;
}

void SnapshotView::follow (SnapshotWriter& w)
{
    stopFollowing();
    writer = &w;
    snapshots = &w.getList();
    onBankChange = [&w] (int bank) { w.selectBank (bank); };
    onMoveRequested = [&w] (int fromBank, int fromSlot, int toBank, int toSlot) { w.move (fromBank, fromSlot, toBank, toSlot); };
    onSaveRequested = [&w] (const SnapshotRecord& edited) { w.save (edited); };
    onRemoveRequested = [&w] (int bank, int slot) { w.remove (bank, slot); };
    undoButtons.onUndo = [&w] { w.undo(); };
    undoButtons.onRedo = [&w] { w.redo(); };
    w.addListener (this);
    w.addHistoryListener (&undoButtons);

    // A notice about the other writer's snapshots no longer applies.
    showNotice ({});
    refresh();
}

void SnapshotView::showControllerSource()
{
    showSource (controllerSourceText, false);
}

void SnapshotView::showFileSource (const juce::String& fileName, bool hasUnsavedChanges)
{
    showSource (fileSourceText (fileName), true);
    saveBackupButton.setEnabled (hasUnsavedChanges);
}

void SnapshotView::showSource (const juce::String& text, bool isFile)
{
    sourceLabel.setText (text, juce::dontSendNotification);
    sourceLabel.setTooltip (text);
    saveBackupButton.setVisible (isFile);
    controllerButton.setVisible (isFile);
    backUpButton.setVisible (! isFile);
    restoreButton.setVisible (! isFile);
    compareButton.setVisible (isFile);
    resized();
}

void SnapshotView::restoreStarted()
{
    // The progress window covers the view while the restore runs.
    detail.close();
    showNotice ({});
}

void SnapshotView::bankSelected()
{
    const auto id = bankList.getSelectedId();
    if (id < 1 || id > SnapshotList::numBanks)
        return;

    currentBank = id - 1;
    if (onBankChange)
        onBankChange (currentBank);
    refresh();
}

void SnapshotView::setBank (int bank)
{
    if (! SnapshotList::isValidPosition (bank, 0))
        return;

    // Only shown: the controller already shows this bank, and a selection sent
    // back late would move it to an older one.
    currentBank = bank;
    bankList.setSelectedId (bank + 1, juce::dontSendNotification);
    refresh();
}

void SnapshotView::refresh()
{
    detail.close();

    for (int i = 0; i < numCells; ++i)
        cells[static_cast<size_t> (i)]->setup (currentBank, i);

    for (auto* tile : tiles)
        removeChildComponent (tile);
    tiles.clear();

    for (const auto& record : snapshots->getRecords())
    {
        // A record outside the grid has no cell to lie on.
        if (record.bankNumber != currentBank || ! SnapshotList::isValidPosition (record.bankNumber, record.slot))
            continue;

        auto* tile = tiles.add (std::make_unique<Snapshot> (currentBank, record.slot, record.name, record.color,
                                                            cells[static_cast<size_t> (record.slot)]->getBounds()));
        tile->onDrag = [this, tile] (int, int x, int y) { trackDropTarget (*tile, x, y); };
        // Pressed from the keyboard (a click comes through dropped()): typing goes into the name.
        tile->onPress = [this, slot = record.slot] { openEditor (slot); detail.startEditingName(); };
        addAndMakeVisible (tile);
    }

    placeMarks();

    // The editor stays above any tile.
    detail.toFront (false);
    repaint();
}

juce::String SnapshotView::bankText (int bank, int differences)
{
    const auto name = "Bank " + juce::String (bank + 1);
    if (differences == 0)
        return name;
    return name + " (" + juce::String (differences) + (differences == 1 ? " difference)" : " differences)");
}

void SnapshotView::showDifference (const SnapshotDifference& shown)
{
    difference = shown;
    showingDifference = true;
    for (int bank = 0; bank < SnapshotList::numBanks; ++bank)
        bankList.changeItemText (bank + 1, bankText (bank, difference.countInBank (bank)));
    bankList.setText (bankList.getItemText (currentBank), juce::dontSendNotification);
    refresh();
}

void SnapshotView::clearDifference()
{
    if (! showingDifference)
        return;

    difference = {};
    showingDifference = false;
    for (int bank = 0; bank < SnapshotList::numBanks; ++bank)
        bankList.changeItemText (bank + 1, bankText (bank, 0));
    bankList.setText (bankList.getItemText (currentBank), juce::dontSendNotification);
    refresh();
}

void SnapshotView::placeMarks()
{
    for (auto* mark : marks)
        removeChildComponent (mark);
    marks.clear();

    if (! showingDifference)
        return;

    for (const auto& place : difference.getPlaces())
    {
        if (place.bank != currentBank)
            continue;

        auto* mark = marks.add (std::make_unique<juce::Label>());
        const auto kind = SnapshotDifference::nameOf (place.kind);
        mark->setText (kind.substring (0, 1).toUpperCase() + kind.substring (1), juce::dontSendNotification);
        mark->setName ("Difference " + Slot::caption (place.bank, place.slot));
        mark->setTitle (SnapshotDifference::describe (place));
        mark->setComponentID (juce::String (place.slot));
        mark->setJustificationType (juce::Justification::centred);
        mark->setColour (juce::Label::backgroundColourId, Theme::differenceFill);
        mark->setColour (juce::Label::textColourId, Theme::differenceText);
        mark->setColour (juce::Label::outlineColourId, Theme::differenceOutline);
        mark->setFont (juce::Font (11.0f, juce::Font::bold));
        mark->setMinimumHorizontalScale (0.5f);
        mark->setBorderSize ({ 0, 2, 0, 2 });
        // Only shown: the tile under it still takes clicks and drags.
        mark->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (mark);
    }
    layOutMarks();
}

void SnapshotView::layOutMarks()
{
    for (auto* mark : marks)
    {
        // In the caption strip, right of the place, so the name below stays readable.
        const auto cell = cells[static_cast<size_t> (mark->getComponentID().getIntValue())]->getBounds();
        const auto left = cell.getX() + cell.getWidth() * 2 / 5;
        mark->setBounds (left, cell.getY() + 3, juce::jmax (0, cell.getRight() - 4 - left), 15);
        mark->toFront (false);
    }
}

void SnapshotView::setSidePanel (juce::Component* panel)
{
    if (sidePanel != nullptr && sidePanel != panel)
        removeChildComponent (sidePanel);
    sidePanel = panel;
    if (sidePanel != nullptr)
        addAndMakeVisible (sidePanel);
    resized();
}

void SnapshotView::openEditor (int slot)
{
    if (const auto* record = snapshots->findInList (currentBank, slot))
    {
        detail.setSnapshot (*record);
        detail.setVisible (true);
        detail.toFront (true);
    }
}

void SnapshotView::showNotice (const juce::String& text)
{
    notice.show (text);
}

Snapshot* SnapshotView::findTile (int slot) const
{
    for (auto* tile : tiles)
        if (tile->getSlot() == slot)
            return tile;
    return nullptr;
}

int SnapshotView::cellAt (int x, int y) const
{
    for (int i = 0; i < numCells; ++i)
    {
        const auto bounds = cells[static_cast<size_t> (i)]->getBounds();
        if (x >= bounds.getX() && y >= bounds.getY() && x < bounds.getRight() && y < bounds.getBottom())
            return i;
    }
    return -1;
}

void SnapshotView::trackDropTarget (Snapshot& dragged, int x, int y)
{
    const auto t = cellAt (x, y);
    if (t < 0)
        return;

    if (dropTarget >= 0 && dropTarget != t)
    {
        cells[static_cast<size_t> (dropTarget)]->setHighlighted (false);
        if (auto* previous = findTile (dropTarget))
            previous->setHighlighted (false);
    }

    if (auto* occupant = findTile (t))
    {
        if (occupant != &dragged)
            occupant->setHighlighted (true);
    }
    else if (t != dropTarget)
    {
        cells[static_cast<size_t> (t)]->setHighlighted (true);
    }

    dropTarget = t;
}

void SnapshotView::mouseDown (const juce::MouseEvent& event)
{
    // A release without movement counts as a release over the tile's own cell.
    if (auto* tile = dynamic_cast<Snapshot*> (event.originalComponent); tile != nullptr && tiles.contains (tile))
        dropTarget = tile->getSlot();
}

void SnapshotView::mouseUp (const juce::MouseEvent& event)
{
    if (auto* tile = dynamic_cast<Snapshot*> (event.originalComponent); tile != nullptr && tiles.contains (tile))
        dropped (*tile);
}

bool SnapshotView::keyPressed (const juce::KeyPress& key)
{
    return undoButtons.handleKey (key);
}

void SnapshotView::dropped (Snapshot& tile)
{
    const auto bank = tile.getBank();
    const auto slot = tile.getSlot();
    const auto target = dropTarget;

    // Only a tile whose record is still in the list, on a real cell, acts.
    const auto* source = snapshots->findInList (bank, slot);
    if (source == nullptr || bank != currentBank || target < 0 || target >= numCells)
    {
        refresh();
        return;
    }

    tile.setBounds (cells[static_cast<size_t> (target)]->getBounds());

    if (slot == target)
    {
        detail.setSnapshot (*source);
        detail.setVisible (true);
        detail.toFront (true);
        return;
    }

    // Whoever moves the record also swaps it with whatever the target holds, as the controller will.
    if (onMoveRequested)
        onMoveRequested (currentBank, slot, currentBank, target);
    refresh();
}

void SnapshotView::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void SnapshotView::paintOverChildren (juce::Graphics& g)
{
    // A frame round each marked cell, so the mark shows even where its badge is cut short.
    for (auto* mark : marks)
    {
        const auto cell = cells[static_cast<size_t> (mark->getComponentID().getIntValue())]->getBounds().toFloat();
        g.setColour (Theme::differenceOutline);
        g.drawRoundedRectangle (cell.reduced (0.5f), 6.0f, 3.0f);
        g.setColour (Theme::differenceFill);
        g.drawRoundedRectangle (cell.reduced (2.0f), 5.0f, 1.5f);
    }
}

namespace
{
    // Lays the shown parts out left to right from x = 8 at their widths times
    // the scale, 8 px apart; hidden ones make no room. Returns where the row ends.
    int layOutRow (std::initializer_list<std::pair<juce::Component*, int>> parts, int top, double scale)
    {
        int x = 8;
        for (auto [part, width] : parts)
        {
            if (! part->isVisible())
                continue;
            const auto scaled = juce::roundToInt (width * scale);
            part->setBounds (x, top, scaled, 24);
            x += scaled + 8;
        }
        return x;
    }
}

void SnapshotView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto header = juce::jmin (h, 40);

    bankList.setBounds (w - w / 4 + 7, 7, juce::jmax (0, w / 4 - 14), 26);
    detail.setBounds (getLocalBounds());

    // The header left of the bank list: the file buttons that show, then the
    // name of what is shown in the rest, scaled as the bottom strip is.
    const auto headerX = layOutRow ({ { &openBackupButton, 120 }, { &saveBackupButton, 64 }, { &controllerButton, 136 } }, 8,
                                    juce::jlimit (0.0, 1.0, (w * 3 / 4 - 40 - 80) / 344.0));
    sourceLabel.setBounds (headerX, 8, juce::jmax (0, w - w / 4 - headerX), 24);

    // A side panel takes the column under the bank selector.
    const auto gridWidth = sidePanel != nullptr ? w - w / 4 : w;
    grid.performLayout ({ 0, header, gridWidth, juce::jmax (0, h - header - 40) });
    if (sidePanel != nullptr)
        sidePanel->setBounds (gridWidth + 7, header, juce::jmax (0, w - gridWidth - 14), juce::jmax (0, h - header - 48));

    for (auto* tile : tiles)
        tile->setBounds (cells[static_cast<size_t> (tile->getSlot())]->getBounds());
    layOutMarks();

    // The free strip below the grid: the buttons left to right, narrower when
    // the view is, so that the notice keeps at least 80 px. Back up and
    // Restore make no room while a file is shown.
    const auto stripTop = juce::jmax (header, h - 40);
    const auto x = layOutRow ({ { &backUpButton, 104 }, { &restoreButton, 104 }, { &compareButton, 176 }, { &undoButtons, 136 } },
                              stripTop + 8, juce::jlimit (0.0, 1.0, (w - 40 - 80) / 336.0));
    notice.setBounds (x, stripTop + 8, juce::jmax (0, w - x - 8), 24);
}
