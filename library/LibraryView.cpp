/*
 * Shows the library list as a table of rows, copies of the list's entries sorted and filtered by
 * arrangement, rebuilt by rearrange() whenever the list, search or sort changes. The selection is
 * kept as a file name, not a row index, so rearrange() can find it again after rows move;
 * rearranging stops the table's own selection callbacks from overwriting it meanwhile. Each action
 * button hands a copy of the selected row to its callback through ask(), and renaming goes through
 * the rename box and finishRename(). The table model methods read rows and check their index,
 * since the table may ask for a row that has just gone.
 */
#include "library/LibraryView.h"

namespace
{
    using Column = LibraryArrangement::Column;

    const juce::Colour selectedRowColour { 0xFFADD8E6 };
    const juce::Colour selectedTextColour { 0xFF00008B };
    const juce::Colour doubtfulTextColour { 0xFF778899 };
    constexpr int stripHeight = 40, topHeight = 36, noticeHeight = 22;
}

LibraryView::LibraryView (const LibraryList& listToShow)
    : list (listToShow)
{
    searchBox.setTitle ("Search");
    searchBox.setTextToShowWhenEmpty ("Search by name", doubtfulTextColour);
    // Each keystroke narrows the search and arranges the rows again.
    searchBox.onTextChange = [this]
    {
        arrangement.search = searchBox.getText();
        rearrange();
    };
    // Escape empties both the box and the search and arranges itself, without relying on the box's
    // change callback.
    searchBox.onEscapeKey = [this] { searchBox.clear(); arrangement.search.clear(); rearrange(); };
    addAndMakeVisible (searchBox);

    folderLabel.setColour (juce::Label::textColourId, doubtfulTextColour);
    folderLabel.setMinimumHorizontalScale (0.6f);
    addAndMakeVisible (folderLabel);
    changeFolderButton.onClick = [this] { if (onChangeFolder) onChangeFolder(); };
    addAndMakeVisible (changeFolderButton);

    auto& header = table.getHeader();
    const auto columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable | juce::TableHeaderComponent::sortable;
    // The column ids are Column values, so sortOrderChanged() and paintCell() can turn them back;
    // the numbers are width, minimum and maximum.
    header.addColumn ("Name", static_cast<int> (Column::name), 250, 80, 2000, columnFlags);
    header.addColumn ("Kind", static_cast<int> (Column::kind), 120, 60, 400, columnFlags);
    header.addColumn ("Modified", static_cast<int> (Column::modified), 130, 60, 400, columnFlags);
    header.addColumn ("Size", static_cast<int> (Column::size), 80, 50, 300, columnFlags);
    header.addColumn ("Contents", static_cast<int> (Column::contents), 150, 60, 600, columnFlags);
    header.setSortColumnId (static_cast<int> (Column::name), true);
    table.setTitle ("Library files");
    table.setModel (this);
    addAndMakeVisible (table);

    addChildComponent (notice);

    // Each button is paired with a pointer to its callback member, so a click finds the callback
    // set after construction.
    const std::pair<ActionButton*, std::function<void (const LibraryEntry&)>*> actions[] = {
        { &openButton, &onOpen }, { &sendButton, &onSend }, { &restoreButton, &onRestore },
        { &duplicateButton, &onDuplicate }, { &revealButton, &onReveal }, { &deleteButton, &onDelete }
    };
    for (const auto& [button, request] : actions)
    {
        button->onClick = [this, request = request] { ask (*request); };
        addAndMakeVisible (*button);
    }
    renameButton.onClick = [this] { startRename(); };
    addAndMakeVisible (renameButton);

    renameBox.setTitle ("New name");
    renameBox.onReturnKey = [this] { finishRename (true); };
    renameBox.onEscapeKey = [this] { finishRename (false); };
    // Losing focus drops the rename, like Escape.
    renameBox.onFocusLost = [this] { finishRename (false); };
    addChildComponent (renameBox);

    // Listens first, then arranges, so the rows show the list as it is now.
    list.addListener (this);
    rearrange();
}

LibraryView::~LibraryView()
{
    // Detached from the list and the table before the members they call go.
    list.removeListener (this);
    table.setModel (nullptr);
}

juce::String LibraryView::dateText (juce::Time time)
{
    return time.formatted ("%Y-%m-%d %H:%M");
}

void LibraryView::selectFile (const juce::String& fileName)
{
    // If the file is not in the rows yet, rearrange() selects it once a later change brings it in.
    selectedName = fileName;
    rearrange();
}

const LibraryEntry* LibraryView::selectedEntry() const
{
    // The pointer points into rows and holds only until the next rearrange(), which is why ask()
    // and finishRename() copy the entry.
    for (const auto& row : rows)
        if (row.file.getFileName() == selectedName)
            return &row;
    return nullptr;
}

void LibraryView::ask (const std::function<void (const LibraryEntry&)>& request)
{
    // A copy: the request may change the list, and with it the rows.
    if (const auto* entry = selectedEntry(); entry != nullptr && request)
    {
        const auto chosen = *entry;
        request (chosen);
    }
}

void LibraryView::libraryChanged()
{
    rearrange();
}

void LibraryView::rearrange()
{
    // The row at the top stays there when rows come or go above it, unless the
    // list is scrolled to its start, where new rows should show.
    auto* viewport = table.getViewport();
    // jmax keeps the division below from dividing by zero.
    const auto rowHeight = juce::jmax (1, table.getRowHeight());
    const auto top = viewport != nullptr ? viewport->getViewPositionY() : 0;
    const auto topIndex = top / rowHeight;
    // Example: rows 22 px high scrolled to 100 keep row 4's name; if that file is at row 10
    // afterwards, the view goes to 10 * 22 + 100 % 22 = 232.
    const auto topName = top > 0 && topIndex < static_cast<int> (rows.size()) ? rows[(size_t) topIndex].file.getFileName() : juce::String();

    rows = arrangement.arrange (list.getEntries());

    // updateContent() and selectRow() call selectedRowsChanged(), which must not overwrite
    // selectedName while the rows are being rebuilt.
    const juce::ScopedValueSetter<bool> quiet (rearranging, true);
    table.updateContent();

    int selectedIndex = -1, newTopIndex = -1;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto name = rows[i].file.getFileName();
        if (name == selectedName)
            selectedIndex = static_cast<int> (i);
        if (name == topName)
            newTopIndex = static_cast<int> (i);
    }

    // A selected file filtered out or gone is deselected in the table, but its name stays, so it
    // is selected again when it shows.
    if (selectedIndex >= 0)
        table.selectRow (selectedIndex, true, true);
    else
        table.deselectAllRows();

    if (viewport != nullptr && newTopIndex >= 0)
        viewport->setViewPosition (viewport->getViewPositionX(), newTopIndex * rowHeight + top % rowHeight);

    table.repaint();
    updateButtons();
    updateFolderLabel();
}

void LibraryView::updateButtons()
{
    const auto* entry = selectedEntry();
    const bool any = entry != nullptr;
    // Send is for presets only; Restore is for every other kind.
    const bool preset = any && entry->kind == LibraryEntry::Kind::preset;

    openButton.setEnabled (any);
    sendButton.setEnabled (preset);
    restoreButton.setEnabled (any && ! preset);
    duplicateButton.setEnabled (any);
    renameButton.setEnabled (any);
    revealButton.setEnabled (any);
    deleteButton.setEnabled (any);
}

void LibraryView::updateFolderLabel()
{
    const auto path = list.getFolder().getFullPathName();
    const auto count = list.size();
    const auto files = juce::String (count) + (count == 1 ? " file" : " files");

    juce::String text;
    // A missing folder is told over reading, and reading over truncation.
    if (list.isFolderMissing())
        text = path + " (not made yet: empty)";
    else if (! list.isComplete())
        text = path + ": " + files + ", reading...";
    else if (list.isTruncated())
        text = path + ": the first " + files + " (the folder holds more)";
    else
        text = path + ": " + files;

    // The found count comes only with a search of more than spaces; rows holds only the matches.
    if (! arrangement.search.trim().isEmpty())
        text << ", " << juce::String (rows.size()) << " found";

    folderLabel.setText (text, juce::dontSendNotification);
    folderLabel.setTooltip (path);
}

void LibraryView::startRename()
{
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return;

    // The file is remembered by name, so the rename applies to it even if the selection moves
    // while the box is open.
    renaming = entry->file.getFileName();
    renameBox.setText (entry->name(), false);
    renameBox.setVisible (true);
    renameBox.grabKeyboardFocus();
    renameBox.selectAll();
}

void LibraryView::finishRename (bool apply)
{
    // Hiding the box below can take its focus and call this again with false; since the box is
    // already hidden, that call returns here.
    if (! renameBox.isVisible())
        return;

    const auto fileName = std::exchange (renaming, {});
    const auto newName = renameBox.getText();
    renameBox.setVisible (false);

    if (! apply || onRename == nullptr)
        return;

    // If the remembered file is no longer among the rows, nothing is asked.
    for (const auto& row : rows)
    {
        if (row.file.getFileName() == fileName)
        {
            // A copy, since onRename may change the list and with it the rows.
            const auto chosen = row;
            onRename (chosen, newName);
            return;
        }
    }
}

void LibraryView::resized()
{
    // An 8 px margin; the top row is 36 px with an 8 px gap below, search at the left, the folder
    // button at the right, the label between.
    auto area = getLocalBounds().reduced (8);

    auto topRow = area.removeFromTop (topHeight).withTrimmedBottom (8);
    searchBox.setBounds (topRow.removeFromLeft (220));
    changeFolderButton.setBounds (topRow.removeFromRight (130));
    folderLabel.setBounds (topRow.withTrimmedLeft (8).withTrimmedRight (8));

    auto strip = area.removeFromBottom (stripHeight).withTrimmedTop (8);
    // The rename box covers the strip's left part, at most 360 px, over the first buttons while it
    // shows.
    renameBox.setBounds (strip.withWidth (juce::jmin (strip.getWidth(), 360)));
    juce::Button* const buttons[] = { &openButton, &sendButton, &restoreButton, &duplicateButton,
                                      &renameButton, &revealButton, &deleteButton };
    // One width per button in the order above, each followed by a 6 px gap.
    const int widths[] = { 70, 140, 80, 90, 80, 120, 80 };
    for (size_t i = 0; i < std::size (buttons); ++i)
    {
        buttons[i]->setBounds (strip.removeFromLeft (widths[i]));
        strip.removeFromLeft (6);
    }

    // The notice takes the line above the strip; the table has the rest.
    notice.setBounds (area.removeFromBottom (noticeHeight));
    table.setBounds (area.withTrimmedBottom (2));
}

void LibraryView::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

bool LibraryView::keyPressed (const juce::KeyPress& key)
{
    // F2 starts a rename; other keys go on to the parent.
    if (key == juce::KeyPress (juce::KeyPress::F2Key))
    {
        startRename();
        return true;
    }
    return false;
}

int LibraryView::getNumRows()
{
    return static_cast<int> (rows.size());
}

void LibraryView::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (selectedRowColour);
}

void LibraryView::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    // The table may still paint a row that has just gone.
    if (! juce::isPositiveAndBelow (rowNumber, static_cast<int> (rows.size())))
        return;

    const auto& entry = rows[(size_t) rowNumber];
    // Rows not yet read, or unreadable, are drawn in the muted colour.
    const bool readable = entry.state == LibraryEntry::State::ok;

    juce::String text;
    switch (static_cast<Column> (columnId))
    {
        case Column::name:     text = entry.name(); break;
        case Column::kind:     text = entry.kindText(); break;
        case Column::modified: text = dateText (entry.modified); break;
        case Column::size:     text = juce::File::descriptionOfSizeInBytes (entry.size); break;
        case Column::contents: text = entry.contentsText(); break;
    }

    g.setColour (rowIsSelected ? selectedTextColour
                               : (readable ? getLookAndFeel().findColour (juce::ListBox::textColourId) : doubtfulTextColour));
    g.setFont (juce::Font (14.0f));
    g.drawText (text, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void LibraryView::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // An id outside the Column range is ignored, so the cast below stays valid.
    if (newSortColumnId < static_cast<int> (Column::name) || newSortColumnId > static_cast<int> (Column::contents))
        return;

    arrangement.column = static_cast<Column> (newSortColumnId);
    arrangement.ascending = isForwards;
    rearrange();
}

void LibraryView::selectedRowsChanged (int lastRowSelected)
{
    // The selection changes rearrange() makes are its own; selectedName already holds the right
    // file.
    if (rearranging)
        return;

    // Any row out of range, as -1 when nothing is selected, clears the selected name.
    selectedName = juce::isPositiveAndBelow (lastRowSelected, static_cast<int> (rows.size()))
                       ? rows[(size_t) lastRowSelected].file.getFileName() : juce::String();
    updateButtons();
}

void LibraryView::cellDoubleClicked (int rowNumber, int, const juce::MouseEvent&)
{
    // The click has already selected the row, so ask() opens it.
    if (juce::isPositiveAndBelow (rowNumber, static_cast<int> (rows.size())))
        ask (onOpen);
}

void LibraryView::returnKeyPressed (int)
{
    ask (onOpen);
}

void LibraryView::deleteKeyPressed (int)
{
    // The Delete key asks for the same action as the Delete button.
    ask (onDelete);
}

juce::String LibraryView::rowName (int rowNumber) const
{
    if (! juce::isPositiveAndBelow (rowNumber, static_cast<int> (rows.size())))
        return {};

    const auto& entry = rows[(size_t) rowNumber];
    // Read out per row: file name, kind and contents.
    return entry.file.getFileName() + ", " + entry.kindText() + ", " + entry.contentsText();
}
