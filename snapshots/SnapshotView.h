#pragma once

#include "widgets/Slot.h"
#include "widgets/StripNotice.h"
#include "widgets/UndoButtons.h"
#include "snapshots/Snapshot.h"
#include "snapshots/SnapshotBankSelectionList.h"
#include "snapshots/SnapshotDetail.h"
#include "snapshots/SnapshotDifference.h"
#include "snapshots/SnapshotList.h"
#include "snapshots/SnapshotWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The "Snapshots" tab: one bank of the device's snapshots at a time on a 6 x 6
// grid. Tiles are dragged onto another cell to move or swap and clicked to open
// the editor; the strip at the bottom backs the snapshots up and restores them,
// undoes and redoes, and shows a one-line notice. The header says whose
// snapshots are shown (the controller's, or a backup file's opened with
// "Open backup..."), with Save and the way back while a file is; "Compare with
// controller" then marks each place where the file differs from the
// controller, with a count per bank on the bank selector and the list in a
// side panel the view makes room for. The view only
// shows the list and asks for changes; it listens to the writer that makes them.
// All operations run on the message thread.
class SnapshotView : public juce::Component,
                     private SnapshotWriter::Listener
{
public:
    static constexpr int numCells = snapshotSlotsPerBank;
    static constexpr const char* failedChangeNotice = "The controller did not take the change; showing its snapshots again.";
    static constexpr const char* historyLostNotice = "The controller's snapshots changed; nothing is left to undo.";

    explicit SnapshotView (const SnapshotList& snapshots);
    ~SnapshotView() override;

    // Shows the writer's list and asks it for every change, undo and redo from
    // now on, instead of the writer followed before; it outlives the view.
    void follow (SnapshotWriter& writer);
    const SnapshotWriter* getWriter() const noexcept { return writer; }

    // What the header names as shown: the controller's snapshots, or a file's
    // by its name, with Save (enabled while there is something to save) and
    // the way back to the controller's. Back up and Restore act on the
    // controller's and show only with them.
    void showControllerSource();
    void showFileSource (const juce::String& fileName, bool hasUnsavedChanges);
    static juce::String fileSourceText (const juce::String& fileName) { return "File: " + fileName; }
    static constexpr const char* controllerSourceText = "Controller";

    // Marks the places that differ on the grid (a badge naming the kind of
    // change) and counts them per bank on the bank selector, until cleared.
    void showDifference (const SnapshotDifference& difference);
    void clearDifference();
    bool isShowingDifference() const noexcept { return showingDifference; }
    // The component shown right of the grid, below the bank selector (the
    // comparison's list), or nullptr; it outlives its time there.
    void setSidePanel (juce::Component* panel);
    static juce::String bankText (int bank, int differences);

    // Rebuilds cells and tiles for the current bank; closes the editor.
    void refresh();

    // Shows the bank (0 to 11; others are ignored) without reporting it:
    // onBankChange tells only the user's own choice.
    void setBank (int bank);
    int getCurrentBank() const noexcept { return currentBank; }

    // Opens the editor on the snapshot at this slot of the current bank, as a click on its tile does.
    void openEditor (int slot);

    // The one-line notice in the bottom strip; empty hides it.
    void showNotice (const juce::String& text);
    juce::String getNoticeText() const { return notice.getText(); }

    SnapshotDetail detail;

    std::function<void (int)> onBankChange;
    // A tile dropped on another cell: from bank and slot, to bank and slot.
    std::function<void (int, int, int, int)> onMoveRequested;
    // The editor's Save, with the record as edited, and Remove, with its place.
    std::function<void (const SnapshotRecord&)> onSaveRequested;
    std::function<void (int, int)> onRemoveRequested;
    std::function<void()> onBackUp;
    std::function<void()> onRestore;
    // The header's "Open backup...", "Save" and "Back to controller".
    std::function<void()> onOpenBackup;
    std::function<void()> onSaveBackup;
    std::function<void()> onShowController;
    // The strip's "Compare with controller", while a file is shown.
    std::function<void()> onCompare;

    // For tests and tools.
    SnapshotBankSelectionList& getBankList() noexcept   { return bankList; }
    Slot& getCell (int index)                           { return *cells[static_cast<size_t> (index)]; }
    const juce::OwnedArray<Snapshot>& getTiles() const  { return tiles; }
    Snapshot* findTile (int slot) const;
    int getDropTarget() const noexcept                  { return dropTarget; }
    juce::TextButton& getBackUpButton() noexcept        { return backUpButton; }
    juce::TextButton& getRestoreButton() noexcept       { return restoreButton; }
    juce::TextButton& getOpenBackupButton() noexcept    { return openBackupButton; }
    juce::TextButton& getSaveBackupButton() noexcept    { return saveBackupButton; }
    juce::TextButton& getControllerButton() noexcept    { return controllerButton; }
    juce::TextButton& getCompareButton() noexcept       { return compareButton; }
    // The badges of the current bank's differing places.
    const juce::OwnedArray<juce::Label>& getMarks() const { return marks; }
    juce::String getSourceText() const                  { return sourceLabel.getText(); }
    juce::Label& getSourceLabel() noexcept              { return sourceLabel; }
    juce::Label& getNotice() noexcept                   { return notice; }
    UndoButtons& getUndoButtons() noexcept              { return undoButtons; }

    bool keyPressed (const juce::KeyPress& key) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void snapshotsChanged() override  { refresh(); }
    void changeMade() override        { showNotice ({}); }
    void changeFailed() override      { showNotice (failedChangeNotice); }
    void historyLost() override       { showNotice (historyLostNotice); }
    void restoreStarted() override;

    void stopFollowing();
    void showSource (const juce::String& text, bool isFile);
    void bankSelected();
    void trackDropTarget (Snapshot& dragged, int x, int y);
    void dropped (Snapshot& tile);
    int cellAt (int x, int y) const;
    void placeMarks();
    void layOutMarks();

    const SnapshotList* snapshots;
    SnapshotWriter* writer = nullptr;
    int currentBank = 0;
    SnapshotBankSelectionList bankList;
    std::array<std::unique_ptr<Slot>, numCells> cells;
    juce::OwnedArray<Snapshot> tiles;
    juce::Grid grid;
    int dropTarget = -1;

    juce::TextButton backUpButton { juce::String::fromUTF8 ("Back up\xe2\x80\xa6") };
    juce::TextButton restoreButton { juce::String::fromUTF8 ("Restore\xe2\x80\xa6") };
    UndoButtons undoButtons;
    StripNotice notice;

    juce::TextButton openBackupButton { juce::String::fromUTF8 ("Open backup\xe2\x80\xa6") };
    juce::TextButton saveBackupButton { "Save" };
    juce::TextButton controllerButton { "Back to controller" };
    juce::TextButton compareButton { "Compare with controller" };

    SnapshotDifference difference;
    bool showingDifference = false;
    juce::OwnedArray<juce::Label> marks;
    juce::Component* sidePanel = nullptr;
    juce::Label sourceLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotView)
};
