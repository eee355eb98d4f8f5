#pragma once

#include "library/LibraryArrangement.h"
#include "library/LibraryList.h"
#include "widgets/ActionButton.h"
#include "widgets/StripNotice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The "Library" tab: the presets and snapshot backups of the library folder in
// a table (name, kind, date, size, contents), sorted by a click on a column's
// header and filtered by the search box, with the folder's actions in the
// bottom strip. It shows the list and asks for the actions through its
// callbacks; it changes no file itself. The rows are copies, arranged again
// whenever the list changes, keeping the selected file and the scroll place.
// Message thread only.
class LibraryView : public juce::Component,
                    private juce::TableListBoxModel,
                    private LibraryList::Listener
{
public:
    // The list outlives the view.
    explicit LibraryView (const LibraryList& list);
    ~LibraryView() override;

    // Requests, each with a copy of the selected entry.
    std::function<void (const LibraryEntry&)> onOpen, onSend, onRestore, onDuplicate, onReveal, onDelete;
    std::function<void (const LibraryEntry&, const juce::String& newName)> onRename;
    std::function<void()> onChangeFolder;

    // Selects that file (a name with its extension) now or as soon as the list holds it.
    void selectFile (const juce::String& fileName);
    juce::String getSelectedFile() const { return selectedName; }

    // The one-line notice in the bottom strip; empty hides it.
    void showNotice (const juce::String& text) { notice.show (text); }
    juce::String getNoticeText() const { return notice.getText(); }

    // Shows the rename box over the strip with the selected file's name; Return asks for it, Escape drops it.
    void startRename();

    const LibraryArrangement& getArrangement() const noexcept { return arrangement; }
    const std::vector<LibraryEntry>& getRows() const noexcept { return rows; }

    // For tests and tools.
    juce::TextEditor& getSearchBox() noexcept     { return searchBox; }
    juce::TextEditor& getRenameBox() noexcept     { return renameBox; }
    juce::TableListBox& getTable() noexcept       { return table; }
    juce::Label& getFolderLabel() noexcept        { return folderLabel; }
    juce::Button& getChangeFolderButton() noexcept { return changeFolderButton; }
    juce::Button& getOpenButton() noexcept        { return openButton; }
    juce::Button& getSendButton() noexcept        { return sendButton; }
    juce::Button& getRestoreButton() noexcept     { return restoreButton; }
    juce::Button& getDuplicateButton() noexcept   { return duplicateButton; }
    juce::Button& getRenameButton() noexcept      { return renameButton; }
    juce::Button& getRevealButton() noexcept      { return revealButton; }
    juce::Button& getDeleteButton() noexcept      { return deleteButton; }

    static juce::String dateText (juce::Time time);

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void libraryChanged() override;
    void rearrange();
    void updateButtons();
    void updateFolderLabel();
    const LibraryEntry* selectedEntry() const;
    void ask (const std::function<void (const LibraryEntry&)>& request);
    void finishRename (bool apply);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    juce::String rowName (int rowNumber) const;

    // A table whose rows tell screen readers (and the demo's screen report) their file.
    class Table : public juce::TableListBox
    {
    public:
        explicit Table (const LibraryView& ownerView) : owner (ownerView) {}
        juce::String getNameForRow (int rowNumber) override { return owner.rowName (rowNumber); }

    private:
        const LibraryView& owner;
    };

    const LibraryList& list;
    LibraryArrangement arrangement;
    std::vector<LibraryEntry> rows;
    juce::String selectedName;
    bool rearranging = false;

    juce::TextEditor searchBox;
    juce::Label folderLabel;
    ActionButton changeFolderButton { "Change folder..." };
    Table table { *this };
    StripNotice notice;
    ActionButton openButton { "Open" }, sendButton { "Send to controller" }, restoreButton { "Restore" },
                 duplicateButton { "Duplicate" }, renameButton { "Rename" }, revealButton { "Show in folder" },
                 deleteButton { "Delete" };
    juce::TextEditor renameBox;
    juce::String renaming;   // the file the rename box is for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryView)
};
